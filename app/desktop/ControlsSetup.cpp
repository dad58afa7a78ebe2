#include "app/desktop/ControlsSetup.h"

#include <ostream>
#include <system_error>

#include "controls/ControlsFile.h"

namespace vk::app {

void setUpControls(SdlPlatform& platform, const std::filesystem::path& configDir,
                   std::ostream& err) {
    if (configDir.empty()) return; // no home to keep a file in: the defaults stand
    const std::filesystem::path file = configDir / controls::ControlsFileName;
    controls::LoadedControls loaded = controls::loadControls(file);
    for (const settings::IniProblem& p : loaded.problems)
        err << controls::problemText(file, p) << '\n';
    // A file written before the additions had keys still gets theirs.
    loaded.layout.addAdditionKeysNotBound();
    platform.setControls(std::move(loaded.layout));

    std::error_code ec;
    const std::filesystem::path db = configDir / "gamecontrollerdb.txt";
    if (std::filesystem::is_regular_file(db, ec)) platform.setControllerMappingsFile(db.string());
}

} // namespace vk::app
