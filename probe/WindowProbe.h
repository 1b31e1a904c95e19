#pragma once

// WindowProbe: a TFrmMain that tests and benchmarks build in its place, the one way they reach
// the window beyond what the program uses. It shows the form's controls by their names (to
// click, type into and look at, as a user would), what the window holds of the shown profile,
// the list and the intro, and the three steps they drive without the window system: the search
// run at once, a load, and files opened as if dropped. The events of the controls (onClick,
// onTimer, ...) call the window's handlers as the window system would.
//
// The program never builds one: only tests and benchmarks link veltrix_window_probe, and the
// window's own include root does not reach this folder.

#include "window/FormMain.h"
#include "window/UnitMain.h"

#include <string>
#include <utility>

class WindowProbe : public TFrmMain, public form::FrmMain
{
public:
    explicit WindowProbe(FrmMainServices services = FrmMainServices::defaults())
        : TFrmMain(std::move(services)), form::FrmMain(ui)
    {}

    // The list of profiles (none before FindProfiles, nor once the window closed during the
    // intro), the index of the one shown, the fan site's address (scrambled until then).
    using TFrmMain::CurrentProfile;
    using TFrmMain::ProfileList;
    using TFrmMain::WebAddress;

    using TFrmMain::searching;

    using TFrmMain::FindProfiles;
    using TFrmMain::LoadProfile;
    using TFrmMain::openFiles;

    [[nodiscard]] const veltrix::PlayerProfile &playerProfile() const { return PlayerProfile; }
    [[nodiscard]] const std::string &profileFolder() const { return ProfileFolder; }
    [[nodiscard]] int introLeftX() const { return IntroLeftX; }
    [[nodiscard]] int introRightX() const { return IntroRightX; }
    [[nodiscard]] bool introOpening() const { return IntroOpening; }
};
