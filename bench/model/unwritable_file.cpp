/*
 * Turns an errno into a readable reason, testing the specific causes first and leaving the rest to
 * strerror.
 */
#include "model/unwritable_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace bench::model {

std::string why_not_writable(const std::filesystem::path& path, int error) {
  // A bare file name has no parent path, so the current folder stands in.
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  std::error_code ignored;
  // If the folder does exist, ENOENT falls through to the system's text.
  if (error == ENOENT && !std::filesystem::exists(folder, ignored)) return fmt::format("no folder {}", folder.string());
  if (error == ENOTDIR) return fmt::format("{} is not a folder", folder.string());
  if (error == EISDIR || std::filesystem::is_directory(path, ignored)) return "a folder has that name";
  if (error == EACCES || error == EPERM) return fmt::format("no permission to write in {}", folder.string());
  if (error == ENOSPC) return "the disk is full";
  if (error == EROFS) return "the file system is read-only";
  return std::strerror(error);
}

}  // namespace bench::model
