; The uninstaller, Uninstall.exe in the install folder, built by tools/windows/make-release.sh:
;   makensis -DVERSION=2.0 -DICON=<.ico> -DOUTFILE=<Uninstall.exe> uninstaller.nsi
; A program of its own rather than NSIS's built-in uninstaller, which starts a copy of itself
; from the temporary folder and ends at once: "Uninstall.exe /S" here returns when everything
; is gone, with an exit code that says whether it is. Windows does not let a running program be
; deleted, but it may be moved: Uninstall.exe moves itself into the temporary folder at the end.
; Where not even that is allowed (Wine), a copy of it in the temporary folder takes
; Uninstall.exe and the folder away the moment this one has ended.
;
; Exit codes of Uninstall.exe /S: 0 removed, 3 Windows older than 10, 4 Veltrix running or a
; program file in use (nothing was removed), 5 not in a Veltrix install folder.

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
Caption "Veltrix ${VERSION} Uninstall"
OutFile "${OUTFILE}"
BrandingText "Veltrix ${VERSION}"
ShowInstDetails show

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Veltrix"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Veltrix ${VERSION} Uninstall"
VIAddVersionKey "CompanyName" "Veltrix"
VIAddVersionKey "LegalCopyright" "The Veltrix developers; GNU GPL version 3 or later"

!define EXIT_NOT_INSTALLED 5

!define MUI_ICON "${ICON}"
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Veltrix is removed"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "Veltrix was removed from your computer."
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!insertmacro WAIT_UNTIL_CLOSED "" "remove it"

Function .onInit
    ; The copy that takes Uninstall.exe away: /cleanup=<the uninstaller's process id> in the
    ; folder of /dir=.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/cleanup=" $1
    ${IfNot} ${Errors}
        ${GetOptions} $0 "/dir=" $2
        System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r3'
        ${If} $3 != 0
            System::Call 'kernel32::WaitForSingleObject(p r3, i 60000)'
            System::Call 'kernel32::CloseHandle(p r3)'
        ${EndIf}
        Delete "$2\Uninstall.exe"
        RMDir "$2"
        RMDir "$LOCALAPPDATA\Programs"
        Quit
    ${EndIf}
    !insertmacro REFUSE_OLD_WINDOWS
    ; The folder it lies in is the one it removes, and only when it holds Veltrix.
    StrCpy $INSTDIR "$EXEDIR"
    ${IfNot} ${FileExists} "$INSTDIR\veltrix.exe"
    ${AndIfNot} ${FileExists} "$INSTDIR\veltrix-cli.exe"
        MessageBox MB_OK|MB_ICONSTOP "$INSTDIR holds no Veltrix to remove." /SD IDOK
        SetErrorLevel ${EXIT_NOT_INSTALLED}
        Quit
    ${EndIf}
    MessageBox MB_YESNO|MB_ICONQUESTION "Remove Veltrix ${VERSION} from $INSTDIR?" /SD IDYES \
        IDYES remove
    SetErrorLevel 1
    Quit
    remove:
FunctionEnd

Section
    SetShellVarContext current
    Call WaitUntilClosed
    Delete "$INSTDIR\veltrix.exe"
    Delete "$INSTDIR\veltrix-cli.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\docs\profile-json.md"
    RMDir "$INSTDIR\docs"
    Delete "$INSTDIR\licenses\*.txt"
    RMDir "$INSTDIR\licenses"
    ; This program, running: moved out of the folder (on the same drive, as Windows allows),
    ; where the temporary folder's clean-up takes it; Wine lets it be deleted at once.
    Delete "$EXEPATH"
    ${If} ${FileExists} "$EXEPATH"
        GetTempFileName $0
        Delete $0
        Rename "$EXEPATH" "$0"
    ${EndIf}
    ${If} ${FileExists} "$EXEPATH"
        GetTempFileName $0
        Delete $0
        CopyFiles /SILENT "$EXEPATH" "$0.exe"
        System::Call 'kernel32::GetCurrentProcessId() i .r1'
        Exec '"$0.exe" /cleanup=$1 /dir="$INSTDIR"'
    ${EndIf}
    RMDir "$INSTDIR"
    ; The install made it if it was missing; RMDir takes it only when it is empty.
    RMDir "$LOCALAPPDATA\Programs"
    Delete "$SMPROGRAMS\Veltrix.lnk"

    DeleteRegKey HKCU "${APPLICATION_KEY}"
    DeleteRegKey HKCU "${CLASSES}\${PROGID}"
    DeleteRegValue HKCU "${CLASSES}\.sav\OpenWithProgids" "${PROGID}"
    ; Only when nothing else is in them: /ifempty counts values as well as subkeys.
    DeleteRegKey /ifempty HKCU "${CLASSES}\.sav\OpenWithProgids"
    DeleteRegKey /ifempty HKCU "${CLASSES}\.sav"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; Tells Explorer that file types changed, so that "Open with" follows at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
