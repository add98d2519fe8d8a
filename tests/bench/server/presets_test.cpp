/*
 * Checks the presets in two ways: by what an annunciator module draws under them, and by the
 * tokens they hold. The first opens a build of the module in process, sets the preset's tokens,
 * runs enough frames and reads the lights and the cover from the renderer's placements. The second
 * walks the token catalogue, because a token that one preset left out would keep the value of the
 * preset chosen before it.
 */
#include "server/presets.h"

#include <gtest/gtest.h>

#include "host/token_catalogue.h"
#include "module_builds.h"
#include "render/element_placement.h"
#include "render/gauge_renderer.h"
#include "worker/open_module.h"

namespace bench::server {
namespace presets_test {

using testing::ModuleBuild;

// Long enough for the AMPS light, which waits for 20 frames of discharge.
constexpr int frames_for_every_light = 25;
constexpr int first_light = 1, last_light = 9;  // the string elements, from 0
constexpr int cover = 10;                       // the icon: picture 0x1600 the plate, 0x1601 nothing

struct AnnunciatorView {
  int lights_shown = 0;
  std::optional<int32_t> cover_picture;
};

// `preset` must be a name that preset_tokens knows, as the optional is dereferenced without a
// test. The tokens are set before the instance is added, so its first frame already sees them, and
// only the last frame is placed.
AnnunciatorView annunciator_under(const ModuleBuild& build, std::string_view preset) {
  const auto session = worker::open_module(build.path, {.isolation = worker::Isolation::in_process});
  const auto tokens = preset_tokens(preset);
  for (const host::SetToken& setting : *tokens) session->set_token(setting.token, setting.value);
  session->add_instance();
  session->run_frames(frames_for_every_light);
  const auto placements = render::GaugeRenderer(*session).place(session->last_frame());

  AnnunciatorView view{.cover_picture = placements.at(cover).picture};
  // A light counts as shown when its hidden bit is clear, so elements 1 to 9 all clear add up to
  // 9.
  for (int light = first_light; light <= last_light; ++light)
    view.lights_shown += (placements.at(light).image_flags & render::hidden_bit) == 0;
  session->kill_all();
  return view;
}

class PresetsOnTheAnnunciator : public ::testing::TestWithParam<ModuleBuild> {};

TEST_P(PresetsOnTheAnnunciator, LightEveryLightNoneOrPowerItOff) {
  const AnnunciatorView every_warning = annunciator_under(GetParam(), "every_warning");
  EXPECT_EQ(every_warning.lights_shown, last_light - first_light + 1);
  EXPECT_EQ(every_warning.cover_picture, 0x1601);
  const AnnunciatorView cruise = annunciator_under(GetParam(), "cruise");
  EXPECT_EQ(cruise.lights_shown, 0);
  EXPECT_EQ(cruise.cover_picture, 0x1601);
  const AnnunciatorView cold = annunciator_under(GetParam(), "cold_and_dark");
  // Power off is told by the plate alone; the lights are not counted for this preset.
  EXPECT_EQ(cold.cover_picture, 0x1600);
}

INSTANTIATE_TEST_SUITE_P(Builds, PresetsOnTheAnnunciator,
                         ::testing::ValuesIn(testing::builds_of("Tarvik_Annunciator")), testing::build_name);

TEST(Presets, EachSetsEveryCataloguedTokenSoThatChoosingOneUndoesTheLast) {
  for (std::string_view name : preset_names()) {
    const auto tokens = preset_tokens(name);
    ASSERT_TRUE(tokens.has_value()) << name;
    for (const host::TokenInfo& info : host::token_catalogue()) {
      const auto set = std::find_if(tokens->begin(), tokens->end(),
                                    [&](const host::SetToken& setting) { return setting.token == info.token; });
      EXPECT_NE(set, tokens->end()) << name << " leaves " << info.name;
    }
  }
  const auto cold = *preset_tokens("cold_and_dark");
  const auto oil = std::find_if(cold.begin(), cold.end(), [](const host::SetToken& setting) { return setting.token == 0x231; });
  // (15 + 273.15) * 1.8 = 518.67.
  EXPECT_NEAR(oil->value, 518.67, 0.01);  // 15 degrees Celsius, in Rankine
  EXPECT_FALSE(preset_tokens("warm").has_value());
}

}  // namespace presets_test
}  // namespace bench::server
