// A module that several gauge lines name is loaded once, with an instance per
// place, and every place shows the module's one state.
#include "running/panel_drawing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "module_builds.h"
#include "panels/panel_reader.h"

namespace bench::panels {
namespace panel_drawing_test {

// Passes every call on to the real session and counts the instances made.
class CountingSession : public host::ModuleSession {
 public:
  // Takes ownership of the real session but holds the counter by reference, so the counter must
  // outlive every session that counts into it.
  CountingSession(std::unique_ptr<host::ModuleSession> real, int& instances)
      : real_(std::move(real)), instances_(instances) {}
  std::string_view format() const override { return real_->format(); }
  const model::GaugeDescription& description() const override { return real_->description(); }
  std::optional<std::vector<uint8_t>> bitmap(int32_t resource) const override { return real_->bitmap(resource); }
  const model::PanelServices& services() const override { return real_->services(); }
  void clear_history() override { real_->clear_history(); }
  void set_token(uint32_t token, double value) override { real_->set_token(token, value); }
  // Counts before passing the call on, so a call that throws in the real session has been counted
  // too.
  void add_instance() override {
    ++instances_;
    real_->add_instance();
  }
  void kill_instance() override { real_->kill_instance(); }
  void kill_all() override { real_->kill_all(); }
  int live_instances() const override { return real_->live_instances(); }
  void run_frames(int count) override { real_->run_frames(count); }
  const std::vector<host::ElementValues>& last_frame() const override { return real_->last_frame(); }
  void start_frames(int count) override { real_->start_frames(count); }
  void finish_frames() override { real_->finish_frames(); }
  bool click(model::Point point) override { return real_->click(point); }

 private:
  std::unique_ptr<host::ModuleSession> real_;
  int& instances_;
};

TEST(PanelDrawing, LoadsAModuleOnceWithAnInstancePerPlaceAndShowsItsOneStateInEach) {
  // The two lines spell the same module and gauge in different case, so they must resolve to one
  // file. Their boxes cover x 0 to 199 and 300 to 499, with a strip of plain background between
  // them.
  const PanelFile panel = read_panel(R"([Window Titles]
Window00=Main
[Window00]
size_mm=500,200
background_color=10,10,200
gauge00=Tarvon_Airspeed!Tarvon_Airspeed, 0, 0, 200, 200
gauge01=TARVON_AIRSPEED!tarvon_airspeed, 300, 0, 200, 200
)",
                                     "panel.cfg");
  // The callbacks below capture these three by reference, so they are declared first and outlive
  // the drawing.
  std::vector<std::filesystem::path> opened;
  int instances = 0;
  std::vector<std::string> notes;
  // The test never creates this panel folder, and the process id keeps its name apart from other
  // runs. The module is therefore to be found through gauge_folders alone.
  const running::PanelDrawingOptions options{
      .panel_folder = std::filesystem::temp_directory_path() / ("no-panel-folder-" + std::to_string(getpid())),
      .gauge_folders = {testing::native_module("Tarvon_Airspeed").parent_path()},
      .settings = {{0x3D, 80}},
      .open = [&](const std::filesystem::path& module) -> std::unique_ptr<host::ModuleSession> {
        // Noted before the module is opened, so a second attempt to load it would show up even if
        // it failed.
        opened.push_back(module);
        return std::make_unique<CountingSession>(worker::open_module(module, {.isolation = worker::Isolation::in_process}), instances);
      },
      .note = [&](const std::string& note) { notes.push_back(note); }};
  const running::PanelPicture drawn = running::draw_panel(panel, options);

  EXPECT_EQ(opened, std::vector{testing::native_module("Tarvon_Airspeed")});
  EXPECT_EQ(instances, 2);
  EXPECT_EQ(notes, std::vector<std::string>{});
  EXPECT_TRUE(drawn.anything_drawn);
  int differing = 0;
  int gauge_pixels = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      // The comparison adds 0 or 1. Column 0 is held against column 300, and 199 against 499.
      differing += drawn.picture.pixel(x, y) != drawn.picture.pixel(300 + x, y);
      gauge_pixels += drawn.picture.pixel(x, y) != render::Rgba{10, 10, 200, 255};
    }
  EXPECT_EQ(differing, 0);
  // More than 20000 of the 40000 pixels must differ from the background. Without this, two boxes
  // left blank would agree with each other and pass the check above.
  EXPECT_GT(gauge_pixels, 200 * 200 / 2);
}

}  // namespace panel_drawing_test
}  // namespace bench::panels
