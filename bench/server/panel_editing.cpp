#include "server/panel_editing.h"

#include <algorithm>

#include "panels/unified_diff.h"
#include "server/panel_encoding.h"

namespace bench::server {
namespace {

// The steps kept, as whole texts: thousands of steps of any real panel file
// (a few dozen KiB). Past it the oldest steps are forgotten, so that a
// session that never ends holds a bounded share of the server's memory.
constexpr size_t history_limit = 64 * 1024 * 1024;

}  // namespace

PanelEditing::PanelEditing(std::filesystem::path file, std::string read_bytes)
    : file_(std::move(file)), read_(std::move(read_bytes)), text_(read_) {}

std::filesystem::path PanelEditing::backup_file() const {
  std::filesystem::path backup = file_;
  backup += ".bak";
  return backup;
}

bool PanelEditing::edit(std::string text) {
  if (text == text_) return false;
  for (const std::string& undone : redo_) history_bytes_ -= undone.size();
  redo_.clear();
  history_bytes_ += text_.size();
  undo_.push_back(std::exchange(text_, std::move(text)));
  forget_oldest_steps();
  return true;
}

bool PanelEditing::undo() {
  if (undo_.empty()) return false;
  take_step(undo_, redo_);
  return true;
}

bool PanelEditing::redo() {
  if (redo_.empty()) return false;
  take_step(redo_, undo_);
  return true;
}

// The text becomes the latest of `from`, and the text it was goes to `to`.
void PanelEditing::take_step(std::deque<std::string>& from, std::deque<std::string>& to) {
  history_bytes_ += text_.size();
  history_bytes_ -= from.back().size();
  to.push_back(std::exchange(text_, std::move(from.back())));
  from.pop_back();
}

void PanelEditing::forget_oldest_steps() {
  while (history_bytes_ > history_limit && !undo_.empty()) {
    history_bytes_ -= undo_.front().size();
    undo_.pop_front();
  }
}

// The texts from the read bytes to the text: the steps since the text last
// was what was read, or, when none was (undone past a save, or forgotten),
// the whole change as one step.
std::vector<std::string> PanelEditing::unsaved_steps() const {
  if (text_ == read_) return {};
  const auto saved = std::find(undo_.rbegin(), undo_.rend(), read_);
  if (saved == undo_.rend()) return {read_, text_};
  std::vector<std::string> steps(saved.base() - 1, undo_.end());
  steps.push_back(text_);
  return steps;
}

panels::ReplayedEdits PanelEditing::replayed_on(const std::string& read_bytes) const {
  return panels::replay_edits(unsaved_steps(), read_bytes);
}

void PanelEditing::reload(std::string read_bytes, panels::ReplayedEdits replayed) {
  read_ = std::move(read_bytes);
  changed_on_disk_ = false;
  undo_.clear();
  redo_.clear();
  history_bytes_ = 0;
  if (replayed.texts.empty()) replayed.texts.push_back(read_);
  text_ = std::move(replayed.texts.back());
  replayed.texts.pop_back();
  for (std::string& text : replayed.texts) {
    history_bytes_ += text.size();
    undo_.push_back(std::move(text));
  }
  forget_oldest_steps();
}

std::string PanelEditing::diff() const {
  return shown_as_utf8(text_, panels::unified_diff(read_, text_, file_.filename().string()));
}

panels::SaveResult PanelEditing::write() const {
  return panels::save_panel_file(file_, read_, text_);
}

void PanelEditing::written() {
  read_ = text_;
  changed_on_disk_ = false;
}

}  // namespace bench::server
