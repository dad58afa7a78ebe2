#include "app/desktop/ControlsSetup.h"

#include <ostream>
#include <system_error>

#include "controls/ControlsFile.h"

namespace vk::app {

controls::Layout setUpControls(SdlPlatform& platform, const std::filesystem::path& configDir,
                               std::ostream& err) {
    // No home to keep a file in: the defaults stand.
    if (configDir.empty()) return controls::Layout::defaults();
    const std::filesystem::path file = configDir / controls::ControlsFileName;
    controls::LoadedControls loaded = controls::loadControls(file);
    for (const settings::IniProblem& p : loaded.problems)
        err << controls::problemText(file, p) << '\n';
    // A file written before the additions had keys still gets theirs.
    loaded.layout.addAdditionKeysNotBound();
    platform.setControls(loaded.layout);

    std::error_code ec;
    const std::filesystem::path db = configDir / "gamecontrollerdb.txt";
    if (std::filesystem::is_regular_file(db, ec)) platform.setControllerMappingsFile(db.string());
    return loaded.layout;
}

} // namespace vk::app
