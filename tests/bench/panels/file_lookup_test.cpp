// Finding a panel's files as Windows would: folders in order, letter case
// not counting, the exact name before one that differs only in case.
#include "file_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace bench::panels {
namespace file_lookup_test {

namespace fs = std::filesystem;

TEST(FileLookup, SearchesTheFoldersInOrderWithoutRegardToLetterCase) {
  const fs::path root = fs::temp_directory_path() / ("file-lookup-" + std::to_string(getpid()));
  const fs::path panel = root / "panel";
  const fs::path gauges = root / "gauges";
  fs::create_directories(panel);
  fs::create_directories(gauges);
  for (const fs::path& file : {panel / "VSI.GAU", panel / "Both.gau", gauges / "Both.gau", gauges / "Exact.gau",
                               gauges / "EXACT.GAU", gauges / "b.gau", gauges / "B.gau"})
    std::ofstream(file) << "x";
  fs::create_directory(gauges / "Folder.gau");

  struct Case {
    std::string name;
    std::optional<fs::path> found;
  };
  const Case cases[] = {
      {"vsi.gau", panel / "VSI.GAU"},
      {"VSI.GAU", panel / "VSI.GAU"},
      {"both.gau", panel / "Both.gau"},
      {"Exact.gau", gauges / "Exact.gau"},
      {"exact.GAU", gauges / "EXACT.GAU"},  // of two that match, the first in
                                            // sorted order
      {"B.gau", gauges / "B.gau"},
      {"Folder.gau", std::nullopt},
      {"missing.gau", std::nullopt},
  };
  const fs::path folders[] = {panel, gauges, root / "absent"};
  for (const auto& [name, found] : cases) EXPECT_EQ(find_file(folders, name), found) << name;
  fs::remove_all(root);
}

}  // namespace file_lookup_test
}  // namespace bench::panels
