// The panel file as the layout editor changes it. Its text is the one source
// of truth: the bytes read from disk, the bytes as edited, and every step
// between them as a whole text, so that undo and redo give back exactly the
// bytes of each step. A save writes the edited bytes over the file it was
// started with, and only when the file on disk is still what was read. When
// the file is read again, the edits not saved are made again on it, and the
// steps before are forgotten: no undo gives back a file someone else has
// since changed.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "panels/edit_replay.h"
#include "panels/panel_save.h"

namespace bench::server {

class PanelEditing {
 public:
  PanelEditing(std::filesystem::path file, std::string read_bytes);

  const std::filesystem::path& file() const { return file_; }
  std::filesystem::path folder() const { return file_.has_parent_path() ? file_.parent_path() : "."; }
  std::filesystem::path backup_file() const;  // <name>.bak beside it
  const std::string& text() const { return text_; }
  const std::string& read_bytes() const { return read_; }
  bool unsaved() const { return text_ != read_; }
  size_t undo_steps() const { return undo_.size(); }
  size_t redo_steps() const { return redo_.size(); }
  // The file on disk differs from what was read (told by note_disk_bytes).
  bool changed_on_disk() const { return changed_on_disk_; }

  // The text after an edit, as a step that can be undone; redo starts afresh.
  // Returns false, taking no step, when it is the text as it stands.
  bool edit(std::string text);
  // Back to the text before the last step, or forward again; false when
  // there is no step to take.
  bool undo();
  bool redo();
  // The edits not saved (from the read bytes to the text, step by step) made
  // again on `read_bytes`, the file as read from disk again.
  panels::ReplayedEdits replayed_on(const std::string& read_bytes) const;
  // The file as read from disk again: its bytes become the read bytes, and
  // the edits made again on them (replayed_on) the text and the only steps
  // undo takes back, down to those bytes; redo starts afresh.
  void reload(std::string read_bytes, panels::ReplayedEdits replayed);
  // What the watch found on disk.
  void note_disk_bytes(const std::string& bytes) { changed_on_disk_ = bytes != read_; }

  // What a save would change: a unified diff of the read bytes and the text,
  // "" when they are the same; as UTF-8 (panel_encoding.h).
  std::string diff() const;
  // Writes the text over the file, keeping the old one as its .bak; nothing
  // when nothing was edited. Throws panels::PanelFileChanged, writing
  // nothing, when the file on disk is not what was read; std::runtime_error
  // when it cannot be written. Then written() says it is.
  panels::SaveResult write() const;
  // The text is on disk: it is what was read from now on.
  void written();

  // The texts undo and redo would give; null when there is no step to take.
  const std::string* previous_text() const { return undo_.empty() ? nullptr : &undo_.back(); }
  const std::string* next_text() const { return redo_.empty() ? nullptr : &redo_.back(); }

 private:
  void take_step(std::deque<std::string>& from, std::deque<std::string>& to);
  void forget_oldest_steps();
  std::vector<std::string> unsaved_steps() const;

  std::filesystem::path file_;
  std::string read_;
  std::string text_;
  std::deque<std::string> undo_;  // the texts before each step, the latest last
  std::deque<std::string> redo_;  // the texts undone, the latest undone last
  size_t history_bytes_ = 0;
  bool changed_on_disk_ = false;
};

}  // namespace bench::server
