; The Windows installer, built by tools/windows/make-release.sh with Debian's makensis:
;   makensis -DVERSION=2.0 -DFILES=<folder of the release's files> -DICON=<.ico>
;            -DUNINSTALLER=<Uninstall.exe> [-DHOMEPAGE=<url>] [-DBUGTRACKER=<url>]
;            -DOUTFILE=<setup.exe> installer.nsi
; One user's install, no administrator rights: the programs go to %LOCALAPPDATA%\Programs, the
; shortcut to that user's Start menu, every registry entry under HKEY_CURRENT_USER. The
; uninstaller (uninstaller.nsi) takes away what this wrote and nothing that other programs
; wrote beside it. Windows 10 or later; a running Veltrix is closed first (common.nsh).
;
; Exit codes of setup.exe /S: 0 installed, 2 failed, 3 Windows older than 10, 4 Veltrix
; running or a program file in use (nothing was changed).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
; Windows 10 tells its version only to a program whose manifest names it.
ManifestSupportedOS all

!include MUI2.nsh
!include FileFunc.nsh
!include common.nsh

Name "Veltrix ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Veltrix"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Veltrix ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Veltrix"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Veltrix ${VERSION} Setup"
VIAddVersionKey "CompanyName" "Veltrix"
VIAddVersionKey "LegalCopyright" "The Veltrix developers; GNU GPL version 3 or later"

!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING
; A file that cannot be written stops the install: never an "Ignore" that leaves an old program.
AllowSkipFiles off

!define MUI_LICENSEPAGE_TEXT_TOP "Veltrix is free software under the GNU GPL 3 or later. It \
contains Qt under the GNU LGPL 3, which you may change and relink: licenses\Qt.txt says how, \
with the source beside this installer."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You may use Veltrix without accepting it; it sets the terms \
for passing Veltrix on. Press Continue to install."
!define MUI_LICENSEPAGE_BUTTON "&Continue"
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\veltrix.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Veltrix"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

!insertmacro WAIT_UNTIL_CLOSED "" "install"

Function .onInit
    !insertmacro REFUSE_OLD_WINDOWS
FunctionEnd

Section
    SetShellVarContext current
    Call WaitUntilClosed
    SetOutPath "$INSTDIR"
    File "${FILES}\veltrix.exe"
    File "${FILES}\veltrix-cli.exe"
    File "${FILES}\LICENSE.txt"
    File "${FILES}\README.txt"
    SetOutPath "$INSTDIR\docs"
    File "${FILES}\docs\profile-json.md"
    ; The notices of this version only.
    Delete "$INSTDIR\licenses\*.txt"
    SetOutPath "$INSTDIR\licenses"
    File "${FILES}\licenses\*.txt"
    SetOutPath "$INSTDIR"
    File "/oname=Uninstall.exe" "${UNINSTALLER}"

    CreateShortcut "$SMPROGRAMS\Veltrix.lnk" "$INSTDIR\veltrix.exe" "" "$INSTDIR\veltrix.exe" 0 \
        SW_SHOWNORMAL "" "Pilot profile editor for Halvorn"

    ; "Open with" for .sav files: the program under Applications (what Windows lists it by) and a
    ; file type of its own named among the types that may open .sav. The default of .sav, which
    ; other games' saves use, is left alone.
    WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "Veltrix"
    WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\veltrix.exe,0"
    WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".sav" ""
    WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\veltrix.exe" "%1"'
    WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Halvorn player profile"
    WriteRegStr HKCU "${CLASSES}\${PROGID}" "FriendlyTypeName" "Halvorn player profile"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\veltrix.exe,0"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open" "FriendlyAppName" "Veltrix"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\veltrix.exe" "%1"'
    WriteRegStr HKCU "${CLASSES}\.sav\OpenWithProgids" "${PROGID}" ""

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Veltrix ${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\veltrix.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Veltrix developers"
!ifdef HOMEPAGE
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
!endif
!ifdef BUGTRACKER
    WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "${BUGTRACKER}"
!endif
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    ; Tells Explorer that file types changed, so that "Open with" follows at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
