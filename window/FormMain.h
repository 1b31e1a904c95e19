#pragma once

// The window's form: the controls of TFrmMain as they are described, the colours of the classic
// palette they are drawn in, and (in FormGeometry.h) the numbers their pictures are drawn to.
// The form knows nothing of what the window does: the unit (UnitMain) builds the window on it,
// binds the form's events to its handlers, and shows the profile in the controls.

#include "toolkit/Bevel.h"
#include "toolkit/BitBtn.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/ImageList.h"
#include "toolkit/Label.h"
#include "toolkit/OpenDialog.h"
#include "toolkit/Panel.h"
#include "toolkit/SaveDialog.h"
#include "toolkit/Shape.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/StringGrid.h"
#include "toolkit/Timer.h"

#include <QColor>

#include <cstddef>

namespace form {

inline constexpr QColor kBlack(0, 0, 0);
inline constexpr QColor kMaroon(128, 0, 0);
inline constexpr QColor kRed(255, 0, 0);
inline constexpr QColor kTeal(0, 128, 128);
inline constexpr QColor kAqua(0, 255, 255);
inline constexpr QColor kNavy(0, 0, 128);
inline constexpr QColor kLime(0, 255, 0);
inline constexpr QColor kBlue(0, 0, 255);

// The controls of the window, in creation order. The window owns them (they are its children);
// this holds where they are.
struct FrmMain
{
    // Every control as described, on `window`: its place, colours, captions and pictures, the
    // order the controls are stacked and tabbed in, and what a screen reader says of them.
    void setupUi(toolkit::Form &window);
    // The hints of the status line, given when the window is first shown.
    void AssignHints(toolkit::Form &window);

    // Items in flag order, the pictures that show them.
    [[nodiscard]] toolkit::Image *itemPicture(std::size_t flag) const;

    toolkit::Bevel *BvlBorder = nullptr;
    toolkit::Image *ImgLeft = nullptr;
    toolkit::Image *ImgRight = nullptr;
    toolkit::Image *ImgMGold = nullptr;
    toolkit::Image *ImgMSilver = nullptr;
    toolkit::Image *ImgMBronze = nullptr;
    toolkit::Image *ImgCheck = nullptr;
    toolkit::Image *ImgAwards = nullptr;
    toolkit::Image *ImgCodes = nullptr;
    toolkit::Panel *PnlEditor = nullptr;
    toolkit::ImageList *ImgListIntro = nullptr;
    toolkit::Timer *TmrIntro = nullptr;
    toolkit::OpenDialog *OpenDlg = nullptr;
    toolkit::SaveDialog *SaveDlg = nullptr;

    toolkit::Bevel *BvlTop = nullptr;
    toolkit::BitBtn *BitBtnOpen = nullptr;
    toolkit::BitBtn *BitBtnSave = nullptr;
    toolkit::BitBtn *BitBtnSaveAs = nullptr;
    toolkit::BitBtn *BitBtnCredits = nullptr;
    toolkit::BitBtn *BitBtnQuit = nullptr;
    toolkit::SpeedButton *SpdBtnNameL = nullptr;
    toolkit::Shape *ShpName = nullptr;
    toolkit::Label *LblName = nullptr;
    toolkit::SpeedButton *SpdBtnNameR = nullptr;

    toolkit::Bevel *BvlCorner = nullptr;
    toolkit::SpeedButton *SpdBtnCorner = nullptr;
    toolkit::Shape *ShpWeb = nullptr;

    toolkit::Bevel *BvlBonuse = nullptr;
    toolkit::Image *ImgBShieldA = nullptr;
    toolkit::Image *ImgBClusterS = nullptr;
    toolkit::Image *ImgBMissileS = nullptr;
    toolkit::Image *ImgBTorpedoS = nullptr;
    toolkit::Image *ImgBBombA = nullptr;
    toolkit::Image *ImgBMissileA = nullptr;
    toolkit::Image *ImgBTorpedoA = nullptr;
    toolkit::Image *ImgBLaserA = nullptr;
    toolkit::Image *ImgBTie = nullptr;
    toolkit::Image *ImgBFalcon = nullptr;

    toolkit::Bevel *BvlOrden = nullptr;
    toolkit::Image *ImgIGold = nullptr;
    toolkit::Image *ImgISilver = nullptr;
    toolkit::Image *ImgIBronze = nullptr;

    toolkit::Bevel *BvlAward = nullptr;
    toolkit::StringGrid *StrGridAward = nullptr;
    toolkit::StringGrid *StrGridCode = nullptr;

    toolkit::Bevel *BvlBottom = nullptr;
    toolkit::SpeedButton *SpdBtnMisnL = nullptr;
    toolkit::Shape *ShpMission = nullptr;
    toolkit::Label *LblMission = nullptr;
    toolkit::SpeedButton *SpdBtnMisnR = nullptr;
    toolkit::SpeedButton *SpdBtnRankL = nullptr;
    toolkit::Shape *ShpRank = nullptr;
    toolkit::Label *LblRank = nullptr;
    toolkit::SpeedButton *SpdBtnRankR = nullptr;

    toolkit::Bevel *BvlHint = nullptr;
    toolkit::Shape *ShpHint = nullptr;
    toolkit::Label *LblHint = nullptr;

private:
    void AssignAccessibility();
};

} // namespace form
