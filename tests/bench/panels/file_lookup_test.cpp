// Finding a panel's files as Windows would: folders in order, letter case
// not counting, the exact name before one that differs only in case.
#include "panels/file_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace bench::panels {
namespace file_lookup_test {

namespace fs = std::filesystem;

// Builds small folder trees under the temporary folder, searches them with find_file and compares
// the path it gives with the one expected, or with nothing. The first tree needs a file system
// that tells letter case apart, since Exact.gau and EXACT.GAU must be two files. The last test
// works on names alone and touches no files.
TEST(FileLookup, SearchesTheFoldersInOrderWithoutRegardToLetterCase) {
  // The process id keeps test processes that run side by side out of each other's tree.
  const fs::path root = fs::temp_directory_path() / ("file-lookup-" + std::to_string(getpid()));
  const fs::path panel = root / "panel";
  const fs::path gauges = root / "gauges";
  fs::create_directories(panel);
  fs::create_directories(gauges);
  for (const fs::path& file : {panel / "VSI.GAU", panel / "Both.gau", gauges / "Both.gau", gauges / "Exact.gau",
                               gauges / "EXACT.GAU", gauges / "b.gau", gauges / "B.gau"})
    std::ofstream(file) << "x";
  // A folder that bears a gauge file's name must not be taken for the file, so Folder.gau is
  // expected to give nothing.
  fs::create_directory(gauges / "Folder.gau");

  struct Case {
    std::string name;
    std::optional<fs::path> found;
  };
  // Exact.gau finds its own file although EXACT.GAU sorts first ('X' is 0x58, 'x' is 0x78);
  // exact.GAU equals neither, so the sorted order decides.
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
  // root/absent is never created: the search for missing.gau must get past it and end in nothing,
  // not in an error.
  const fs::path folders[] = {panel, gauges, root / "absent"};
  for (const auto& [name, found] : cases) EXPECT_EQ(find_file(folders, name), found) << name;
  fs::remove_all(root);
}

TEST(FileLookup, FollowsARelativeWindowsPathFromEachFolderInAnyLetterCase) {
  const fs::path root = fs::temp_directory_path() / ("file-lookup-paths-" + std::to_string(getpid()));
  const fs::path panel = root / "Plane" / "panel";
  const fs::path gauges = root / "gauges";
  fs::create_directories(panel / "Art");
  fs::create_directories(root / "Plane" / "Gauges");
  fs::create_directories(gauges / "Vendor");
  for (const fs::path& file : {panel / "Art" / "Night.bmp", root / "Plane" / "Gauges" / "VSI.gau",
                               gauges / "Vendor" / "GPS.gau"})
    std::ofstream(file) << "x";

  struct Case {
    std::string name;
    std::optional<fs::path> found;
  };
  // "..\gauges\vsi.gau" climbs from panel to Plane and matches Gauges there; from the second
  // folder it would lead back to root/gauges, which holds no VSI.gau.
  const Case cases[] = {
      {"art\\night.BMP", panel / "Art" / "Night.bmp"},
      {"Art/Night.bmp", panel / "Art" / "Night.bmp"},
      {".\\Art\\Night.bmp", panel / "Art" / "Night.bmp"},
      {"..\\gauges\\vsi.gau", root / "Plane" / "Gauges" / "VSI.gau"},
      {"vendor\\gps.gau", gauges / "Vendor" / "GPS.gau"},  // from the second folder
      {"Night.bmp", std::nullopt},                        // not in a folder below
      {"Art\\", std::nullopt},
      {"Art", std::nullopt},
      {"..", std::nullopt},
      {"C:\\Plane\\panel\\Art\\Night.bmp", std::nullopt},
      {(panel / "Art" / "Night.bmp").string(), std::nullopt},  // absolute: never followed
  };
  const fs::path folders[] = {panel, gauges};
  for (const auto& [name, found] : cases) {
    const auto result = find_file(folders, name);
    // A result may still hold the ".." it was reached by, as in panel/../Gauges/VSI.gau, so both
    // sides are made canonical before they are compared.
    EXPECT_EQ(result ? std::optional(fs::weakly_canonical(*result)) : std::nullopt,
              found ? std::optional(fs::weakly_canonical(*found)) : std::nullopt)
        << name;
  }
  fs::remove_all(root);
}

TEST(FileLookup, TellsAbsolutePathsAndTheLastPart) {
  // "d:vsi" has no slash at all; its drive letter alone makes it count as absolute.
  for (const std::string_view name : {"C:\\Gauges\\VSI", "\\Gauges\\VSI", "/gauges/vsi", "d:vsi"})
    EXPECT_TRUE(is_absolute_path(name)) << name;
  for (const std::string_view name : {"VSI", "..\\Gauges\\VSI", "Folder/VSI"}) EXPECT_FALSE(is_absolute_path(name)) << name;
  EXPECT_EQ(last_path_part("..\\Gauges\\VSI"), "VSI");
  EXPECT_EQ(last_path_part("Folder/VSI"), "VSI");
  EXPECT_EQ(last_path_part("VSI"), "VSI");
}

}  // namespace file_lookup_test
}  // namespace bench::panels
