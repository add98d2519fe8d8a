// The live panel laid out anew from its file's text: after an edit, an undo
// or a redo, and when the file or a background it names changes on disk.
// The text is read and the new modules' workers started with the panel let
// go, so that the frames go on meanwhile; the panel then takes the new layout
// at once, keeping the modules that stay as they are.
#include <fmt/format.h>

#include <chrono>

#include "panels/file_lookup.h"
#include "panels/panel_reader.h"
#include "server/live_server.h"

namespace bench::server {
namespace {

// A change on disk is taken within a second.
constexpr auto panel_watch_interval = std::chrono::milliseconds(250);

LoadError load_error_of(const std::exception& error, const std::string& file_name) {
  if (const auto* unreadable = dynamic_cast<const panels::PanelFileError*>(&error)) {
    const std::string place = fmt::format("{}:{}:{}: ", file_name, unreadable->line(), unreadable->column());
    std::string message = unreadable->what();
    if (message.starts_with(place)) message.erase(0, place.size());
    return {.file = file_name, .line = unreadable->line(), .column = unreadable->column(), .message = message};
  }
  return {.file = file_name, .message = error.what()};
}

// The layout's backgrounds as files in the panel's folder, found or not (one may appear).
std::vector<std::filesystem::path> backgrounds_of(const panels::PanelFile& panel,
                                                  const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path folders[] = {folder};
  for (const panels::PanelWindow& window : panel.windows) {
    for (const std::string& name : {window.file, window.file_1024}) {
      if (!name.empty()) files.push_back(panels::find_file(folders, name).value_or(folder / name));
    }
  }
  return files;
}

}  // namespace

void LiveServer::start_editing(std::filesystem::path panel_file, std::string text) {
  panel_watch_.emplace(panel_file);
  editing_.emplace(std::move(panel_file), std::move(text));
  panel_watch_->watch_backgrounds(backgrounds_of(panel_->file(), editing_->folder()));
  palette_ = std::make_unique<Palette>([&] {
    std::vector<std::filesystem::path> folders{editing_->folder()};
    folders.insert(folders.end(), options_.gauge_folders.begin(), options_.gauge_folders.end());
    return folders;
  }());
}

// Reads the text and opens the modules it names that the panel does not
// hold. The reader's notes are told for a file read from disk, not again for
// each edit. Throws LayoutRefused.
running::LivePanel::PreparedLayout LiveServer::prepare_layout(const std::string& text, bool tell_notes) {
  const std::string file_name = editing_->file().string();
  std::set<std::filesystem::path> held;
  {
    std::lock_guard lock(mutex_);
    held = panel_->module_files();
  }
  try {
    panels::PanelFile file = panels::read_panel(text, file_name);
    if (tell_notes) {
      for (const std::string& note : file.notes) options_.note(note);
    }
    return panel_->prepare_layout(std::move(file), held);
  } catch (const panels::PanelFileError& error) {
    throw LayoutRefused{load_error_of(error, file_name)};
  } catch (const running::PanelError& error) {
    throw LayoutRefused{load_error_of(error, file_name)};
  }
}

void LiveServer::take_layout(running::LivePanel::PreparedLayout layout, std::unique_lock<std::mutex>& lock) {
  const std::set<std::filesystem::path> before = panel_->module_files();
  std::vector<std::unique_ptr<host::ModuleSession>> closing = panel_->take_layout(std::move(layout));
  // A new module may stand where one gone stood: only the records of those kept are theirs.
  std::set<const running::LiveModule*> kept;
  std::set<std::string> kept_names;
  for (const auto& module : panel_->modules()) {
    if (before.contains(module->file)) {
      kept.insert(module.get());
      kept_names.insert(module->name);
    } else {
      file_stamps_[module->file] = file_stamp(module->file);  // the module watch starts from the file as opened
    }
  }
  // What was kept of modules gone, and the pictures of windows, whose numbering may have changed.
  std::erase_if(records_, [&](const auto& entry) { return !kept.contains(entry.first); });
  std::erase_if(bitmap_caches_, [&](const auto& entry) { return !kept_names.contains(entry.first); });
  std::erase_if(bitmaps_, [&](const auto& entry) {
    const std::string& url = entry.first;
    return std::none_of(kept_names.begin(), kept_names.end(), [&](const std::string& name) {
      return url.starts_with(fmt::format("/api/module/{}/", name));
    });
  });
  for (const auto& module : panel_->modules()) {
    if (!kept.contains(module.get())) keep_bitmaps(*module);
  }
  panel_watch_->watch_backgrounds(backgrounds_of(panel_->file(), editing_->folder()));
  panel_changed();
  lock.unlock();
  closing.clear();
  lock.lock();
}

// Reads the panel file again and lays the panel out as it says, with the
// edits not saved made again on it; the steps before are forgotten. When it
// cannot be laid out, the layout and the edits stay and load_error says why;
// throws LayoutRefused. Gives the edits made again, and why any was left out.
panels::ReplayedEdits LiveServer::reload_panel_file() {
  std::string bytes;
  try {
    bytes = panels::read_panel_bytes(editing_->file());
  } catch (const std::runtime_error& error) {
    LayoutRefused refused{load_error_of(error, editing_->file().string())};
    std::lock_guard lock(mutex_);
    load_error_ = refused.why;
    panel_changed();
    throw refused;
  }
  panels::ReplayedEdits replayed = editing_->replayed_on(bytes);
  try {
    running::LivePanel::PreparedLayout prepared = prepare_layout(replayed.texts.back(), true);
    std::unique_lock lock(mutex_);
    panels::ReplayedEdits taken = replayed;
    editing_->reload(std::move(bytes), std::move(taken));
    load_error_.reset();
    take_layout(std::move(prepared), lock);
  } catch (const LayoutRefused& refused) {
    std::lock_guard lock(mutex_);
    load_error_ = refused.why;
    editing_->note_disk_bytes(bytes);
    panel_changed();
    throw;
  }
  return replayed;
}

void LiveServer::watch_panel_file() {
  std::unique_lock lock(mutex_);
  while (!stop_asked_.wait_for(lock, panel_watch_interval, [this] { return stopping_; })) {
    lock.unlock();
    try {
      look_at_panel_file();
    } catch (const LayoutRefused& refused) {
      options_.note(fmt::format("{}; the panel stays as it was", refused.why.text()));
    }
    lock.lock();
  }
}

// The file changed on disk: read again when nothing is edited, else only
// told (a save would then be refused). A background changed: the windows
// read again.
void LiveServer::look_at_panel_file() {
  std::lock_guard layout(layout_mutex_);
  const PanelWatch::Changes changes = panel_watch_->look();
  if (changes.panel_file) {
    std::string bytes;
    try {
      bytes = panels::read_panel_bytes(editing_->file());
    } catch (const std::runtime_error&) {
      return;  // gone or unreadable, as while an editor replaces it: read when it is back
    }
    std::lock_guard lock(mutex_);
    const bool was_changed = editing_->changed_on_disk();
    editing_->note_disk_bytes(bytes);
    if (editing_->changed_on_disk() != was_changed) panel_changed();
    if (bytes == editing_->read_bytes() && load_error_) {
      load_error_.reset();
      panel_changed();
    }
  }
  std::unique_lock lock(mutex_);
  const bool reload = changes.panel_file && editing_->changed_on_disk() && !editing_->unsaved();
  lock.unlock();
  if (reload) {
    options_.note(fmt::format("{} changed: reading it again", editing_->file().string()));
    reload_panel_file();
    return;
  }
  if (changes.backgrounds) {
    running::LivePanel::PreparedLayout prepared = prepare_layout(editing_->text());
    lock.lock();
    take_layout(std::move(prepared), lock);
  }
}

}  // namespace bench::server
