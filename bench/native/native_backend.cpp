/*
 * Loads a module as a shared object and drives it through the record tables it exports.
 * Construction checks the file, opens it, reads the records, fills in the pointers the module
 * expects and runs its init function; destruction runs its deinit function and closes it. Calls
 * into the module happen while a CurrentServices object is alive, because the module calls back
 * through plain functions that find their services there. Addresses from the records are used
 * directly as pointers, since the module shares the process.
 */
#include "native/native_backend.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "model/file_bytes.h"
#include "model/printable.h"
#include "model/record_reader.h"
#include "model/text_buffer.h"
#include "native/elf_check.h"
#include "native/native_host.h"

namespace bench::native {
namespace {

// Half open: `end` is the first address past the segment.
struct Segment {
  uint64_t begin;
  uint64_t end;
};

// The module's loaded segments: every record read is checked against them.
class NativeMemory : public model::ModuleMemory {
 public:
  explicit NativeMemory(std::vector<Segment> segments) : segments_(std::move(segments)) {}

  bool read(uint64_t address, void* out, size_t size) const override {
    if (!contains(address, size)) return false;
    std::memcpy(out, reinterpret_cast<const void*>(address), size);
    return true;
  }
  bool write(uint64_t address, const void* data, size_t size) override {
    if (!contains(address, size)) return false;
    std::memcpy(reinterpret_cast<void*>(address), data, size);
    return true;
  }

 private:
  bool contains(uint64_t address, size_t size) const {
    for (const auto& segment : segments_) {
      // Compares with the room left rather than adding, as address + size could wrap. In a segment
      // 0x1000 to 0x2000, 8 bytes at 0x1FF8 fit and 9 do not. A range must lie in one segment,
      // even when two segments touch.
      if (address >= segment.begin && address <= segment.end && size <= segment.end - address) return true;
    }
    return false;
  }
  std::vector<Segment> segments_;
};

// A value callback takes a pointer to its own kind of element record and
// returns a double; it is called through exactly that type, as the module
// declared it (a call through any other function type is undefined).
template <typename Record>
double call_as(uint64_t callback, uint64_t element) {
  using Callback = FLOAT64(GAUGE_CALL*)(Record*);
  return reinterpret_cast<Callback>(callback)(reinterpret_cast<Record*>(element));
}

// Picks the record type by element kind, so `kind` must be that of the element whose callback and
// address are passed.
double call_element_callback(model::ElementKind kind, uint64_t callback, uint64_t element) {
  switch (kind) {
    case model::ElementKind::needle: return call_as<ELEMENT_NEEDLE>(callback, element);
    case model::ElementKind::string: return call_as<ELEMENT_STRING>(callback, element);
    case model::ElementKind::icon: return call_as<ELEMENT_ICON>(callback, element);
    case model::ElementKind::moving_image: return call_as<ELEMENT_MOVING_IMAGE>(callback, element);
    case model::ElementKind::sprite: return call_as<ELEMENT_SPRITE>(callback, element);
    case model::ElementKind::static_image: break;
  }
  throw std::logic_error("a static image has no value callback");
}

// Finds the module among all loaded objects by its load address. If the link map cannot be had the
// list is empty, and NativeMemory then refuses every access.
std::vector<Segment> loaded_segments(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
  struct Search {
    ElfW(Addr) base;
    std::vector<Segment> segments;
  } search{map->l_addr, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* search = static_cast<Search*>(data);
        // Zero lets dl_iterate_phdr go on to the next object; the 1 below ends the walk once the
        // module is found.
        if (info->dlpi_addr != search->base) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& header = info->dlpi_phdr[i];
          if (header.p_type == PT_LOAD) {
            uint64_t begin = info->dlpi_addr + header.p_vaddr;
            // Uses the size in memory, not in the file, so zero-initialised data past the file's
            // bytes counts as part of the segment.
            search->segments.push_back({begin, begin + header.p_memsz});
          }
        }
        return 1;
      },
      &search);
  return search.segments;
}

// Owns the dlopen handle and the text buffers the module writes to. The services are only
// referenced and must outlive the backend, whose destructor still uses them.
class NativeBackend : public model::GaugeBackend {
 public:
  NativeBackend(const std::filesystem::path& path, model::PanelServices& services)
      : services_(services), name_(path.stem().string()), resources_(path) {
    resources_.replace_extension(".resources");
    // Has to come before dlopen, which maps the file as its headers describe it.
    check_elf_file(path, name_);
    // Set before dlopen because the module's static initialisers run inside it; it also covers
    // module_init, called from open().
    CurrentServices current(services_);
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      throw model::ModuleError(fmt::format("module {}: cannot be loaded: {}", name_, model::printable(dlerror())));
    }
    try {
      open();
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so the handle is
      // closed here.
      dlclose(handle_);
      throw;
    }
  }

  ~NativeBackend() override {
    CurrentServices current(services_);
    // Deinit is code within the module, so it must run before dlclose unmaps it.
    if (module_deinit_ != nullptr) module_deinit_();
    dlclose(handle_);
  }

  std::string_view format() const override { return "native"; }
  const model::GaugeDescription& description() const override { return records_.description; }

  void call_service(uint32_t service, uint32_t extra) override {
    CurrentServices current(services_);
    auto callback = reinterpret_cast<SERVICE_CALLBACK>(records_.service_callback);
    callback(reinterpret_cast<GAUGEHDR*>(records_.gauge_header), service, extra);
  }

  // An element out of range throws std::out_of_range from at(), an axis out of range a
  // ModuleError. Messages count from 1: element 0, axis 2 is reported as element 1, callback 3.
  double call_value(size_t element, size_t axis) override {
    const auto& callbacks = records_.value_callbacks.at(element);
    if (axis >= callbacks.size()) {
      throw model::ModuleError(fmt::format("module {}: element {} has no value callback {}", name_, element + 1, axis + 1));
    }
    CurrentServices current(services_);
    const double value = call_element_callback(records_.description.elements.at(element).kind, callbacks[axis],
                                               records_.element_addresses[element]);
    // Looked at right after the callback, so an overrun is reported against the element whose
    // callback has just run.
    check_text_buffer(element);
    return value;
  }

  int32_t call_mouse(size_t rect_index, model::Point point, uint32_t mouse_flags) override {
    uint64_t address = records_.mouse_callbacks.at(rect_index);
    if (address == 0)
      throw model::ModuleError(fmt::format("module {}: mouse rectangle {} has no callback", name_, rect_index + 1));
    CurrentServices current(services_);
    // A copy on the stack; the pointer the module gets is good only for this call.
    PIXPOINT pixel{point.x, point.y};
    return reinterpret_cast<MOUSE_CALLBACK>(address)(&pixel, mouse_flags);
  }

  model::ElementState element_state(size_t element) const override {
    // Read from the module's own record at each call, so the flags are those the module has set by
    // now.
    auto* header = reinterpret_cast<const ELEMENT_HEADER*>(records_.element_addresses.at(element));
    model::ElementState state{header->image_flags, std::nullopt};
    if (auto found = text_buffers_.find(element); found != text_buffers_.end()) {
      const auto& buffer = found->second;
      // The length is bounded by the buffer's size, so a text without a NUL ends there instead of
      // running into the guard bytes.
      state.text = std::string(buffer.data(), strnlen(buffer.data(), model::text_buffer::size));
    }
    return state;
  }

  // Stores the value straight into the field of the module's record, where its next callback can
  // read it.
  void set_source_value(size_t element, size_t source, double value) override {
    const auto& fields = records_.source_value_fields.at(element);
    if (source >= fields.size()) {
      throw model::ModuleError(fmt::format("module {}: element {} has no source variable {}", name_, element + 1, source + 1));
    }
    memory_->write(fields[source], &value, sizeof value);
  }

  // Returns the bitmap without its 14-byte file header, so the bytes start at the info header. A
  // file that is missing, lacks the BM mark or has nothing after the header gives nothing.
  std::optional<std::vector<uint8_t>> bitmap(int32_t resource) const override {
    std::optional<std::vector<uint8_t>> read = model::read_file_bytes(resources_ / (std::to_string(resource) + ".bmp"));
    if (!read) return std::nullopt;
    std::vector<uint8_t> bytes = std::move(*read);
    constexpr size_t file_header_size = 14;
    if (bytes.size() <= file_header_size || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    bytes.erase(bytes.begin(), bytes.begin() + file_header_size);
    return bytes;
  }

 private:
  // The order matters: the segments must be known before records are read through them, and the
  // function table and text buffers must be in place before module_init runs, which may use them.
  void open() {
    void* linkage = dlsym(handle_, "Linkage");
    if (linkage == nullptr) throw model::ModuleError(fmt::format("module {}: does not export Linkage", name_));
    void* import_table = dlsym(handle_, "ImportTable");
    if (import_table == nullptr) throw model::ModuleError(fmt::format("module {}: does not export ImportTable", name_));
    memory_ = std::make_unique<NativeMemory>(loaded_segments(handle_));
    records_ = model::read_module_records(*memory_, model::RecordLayout::native64, reinterpret_cast<uint64_t>(linkage),
                                   reinterpret_cast<uint64_t>(import_table), name_);

    PANELS* table = native_panel_table();
    // What is written is the pointer itself, hence the address of `table`. The write fails when
    // the field lies outside the loaded segments.
    if (!memory_->write(records_.panels_pointer_field, &table, sizeof table)) {
      throw model::ModuleError(fmt::format("module {}: ImportTable cannot take the function table", name_));
    }
    for (size_t element = 0; element < records_.text_buffer_fields.size(); ++element) {
      // Zero marks an element without a text buffer; it gets no map entry, which is how
      // element_state and check_text_buffer recognise it.
      if (records_.text_buffer_fields[element] == 0) continue;
      auto& buffer = text_buffers_[element];
      model::text_buffer::prepare(buffer);
      char* pointer = buffer.data();
      memory_->write(records_.text_buffer_fields[element], &pointer, sizeof pointer);
    }
    module_deinit_ = static_cast<GAUGESLINKAGE*>(linkage)->module_deinit;
    // Init and deinit are both optional; a null pointer is skipped.
    if (auto init = static_cast<GAUGESLINKAGE*>(linkage)->module_init) init();
  }

  void check_text_buffer(size_t element) {
    auto found = text_buffers_.find(element);
    if (found == text_buffers_.end()) return;
    if (model::text_buffer::repair_overrun(found->second)) {
      services_.report_fault(
          fmt::format("element {} wrote past its {}-byte text buffer", element + 1, model::text_buffer::size));
    }
  }

  model::PanelServices& services_;
  std::string name_;
  std::filesystem::path resources_;
  void* handle_ = nullptr;
  std::unique_ptr<NativeMemory> memory_;
  model::ModuleRecords records_;
  MODULE_ENTRY module_deinit_ = nullptr;
  // A std::map does not move its entries when others are added, so the pointers handed to the
  // module stay valid. Guard bytes follow each buffer to show an overrun.
  std::map<size_t, std::array<char, model::text_buffer::size + model::text_buffer::guard_size>> text_buffers_;
};

}  // namespace

std::unique_ptr<model::GaugeBackend> load_native_module(const std::filesystem::path& module, model::PanelServices& services) {
  return std::make_unique<NativeBackend>(module, services);
}

}  // namespace bench::native
