/*
 * Supplies the functions a native module calls back into: the panel function table and the Windows
 * loader calls. None of them takes a services argument, so they work on one process-wide pointer
 * that CurrentServices sets for the length of a call. While it is null, they do nothing or return
 * null or zero. The loader calls let the SoundHost decide the outcome and use dlopen and dlsym
 * only for the real handle and addresses.
 */
#include "native/native_host.h"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>

#include "model/own_executable.h"
#include "windows_loader.h"

namespace bench::native {
namespace {

// One plain variable for the whole process, not one per thread, so calls into modules must not
// overlap on different threads.
model::PanelServices* current_services = nullptr;

// With no current services the variable keeps the value it had.
void GAUGE_CALL lookup_var(MODULE_VAR* variable) {
  if (current_services != nullptr && variable != nullptr) {
    variable->value = current_services->lookup_var(variable->id);
  }
}

int32_t GAUGE_CALL trigger_key_event(uint32_t event, uint32_t value) {
  if (current_services != nullptr) current_services->trigger_key_event(event, value);
  return 0;
}

// A slot gets no argument that tells its number, so each index has its own instance with the
// number built in.
template <int slot>
void GAUGE_CALL unsupported_slot() {
  if (current_services != nullptr) current_services->unsupported_slot(slot);
}

constexpr int panel_slots = 64;

struct PanelTable {
  std::array<PANEL_SLOT, panel_slots> slots;
};

// Fills all 64 slots with their reporting stubs first, then overwrites the two supported ones; the
// other order would lose them.
template <size_t... slot>
PanelTable make_panel_table(std::index_sequence<slot...>) {
  PanelTable table{{unsupported_slot<slot>...}};
  table.slots[trigger_key_event_slot] = reinterpret_cast<PANEL_SLOT>(trigger_key_event);
  table.slots[lookup_var_slot] = reinterpret_cast<PANEL_SLOT>(lookup_var);
  return table;
}

// One table shared by all modules, kept for the life of the process because they hold pointers to
// it.
PanelTable panel_table = make_panel_table(std::make_index_sequence<panel_slots>());

// The stand-in sound library's folder: an installed bench's own, found from
// its executable's path, else the build's.
std::string sound_directory() {
  if (const std::filesystem::path executable = model::own_executable(); !executable.empty()) {
    std::error_code error;
    const std::filesystem::path installed = executable.parent_path() / GAUGE_SOUND_FROM_EXECUTABLE;
    // With the error_code form, a folder that cannot be examined counts as absent and the build's
    // folder is used.
    if (std::filesystem::is_regular_file(installed / "GaugeSound.so", error)) return installed.string();
  }
  return GAUGE_SOUND_DIRECTORY;
}

// The stand-in sound library is opened once per variant and kept open; whether
// a module holds it loaded is the SoundHost's count, not dlopen's.
HMODULE sound_library(model::SoundMode mode) {
  static void* full = nullptr;
  static void* without_terminate = nullptr;
  void*& handle = mode == model::SoundMode::no_terminate ? without_terminate : full;
  // A failed dlopen leaves the handle null, so the next call tries again.
  if (handle == nullptr) {
    std::string path = sound_directory() +
                       (mode == model::SoundMode::no_terminate ? "/no-terminate/GaugeSound.so" : "/GaugeSound.so");
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return static_cast<HMODULE>(handle);
}

// The caller must have checked that current_services is set. A handle of the other variant does
// not match, and the comparison may itself open the library.
bool is_current_sound_library(HMODULE library) {
  return library != nullptr && library == sound_library(current_services->sound().mode());
}

}  // namespace

// Remembers the services it replaces, so calls can nest: if module A's call leads to one into
// module B, A's services are back once B's object is destroyed. Objects must end in reverse order
// of creation, as locals do.
CurrentServices::CurrentServices(model::PanelServices& services) : previous_(current_services) {
  current_services = &services;
}
CurrentServices::~CurrentServices() {
  current_services = previous_;
}

PANELS* native_panel_table() {
  return reinterpret_cast<PANELS*>(panel_table.slots.data());
}

}  // namespace bench::native

using bench::native::current_services;

// The Windows loader functions native modules import, over dlopen and the
// SoundHost of the module being called.
extern "C" HMODULE LoadLibraryA(const char* name) {
  // A refusal by the SoundHost returns null before any library is opened.
  if (current_services == nullptr || name == nullptr) return nullptr;
  auto& sound = current_services->sound();
  if (!sound.load_library(name)) return nullptr;
  return bench::native::sound_library(sound.mode());
}

extern "C" HMODULE GetModuleHandleA(const char* name) {
  if (current_services == nullptr || name == nullptr) return nullptr;
  auto& sound = current_services->sound();
  return sound.module_handle(name) ? bench::native::sound_library(sound.mode()) : nullptr;
}

extern "C" FARPROC GetProcAddress(HMODULE library, const char* name) {
  if (current_services == nullptr || name == nullptr) return nullptr;
  // The SoundHost is told whether the handle is the current library and may answer none, which
  // hides an entry the library does export.
  auto entry = current_services->sound().proc_address(bench::native::is_current_sound_library(library), name);
  if (entry == bench::model::SoundEntry::none) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(library, name));
}

extern "C" int FreeLibrary(HMODULE library) {
  if (current_services == nullptr) return 0;
  // Only the SoundHost's record changes; the library stays open, so a later load gets the same
  // handle.
  return current_services->sound().free_library(bench::native::is_current_sound_library(library)) ? 1 : 0;
}

// Called by the stand-in sound library's TerminateSounds.
extern "C" void gauge_bench_terminate_sounds_called() {
  if (current_services != nullptr) current_services->sound().terminate_sounds_called();
}
