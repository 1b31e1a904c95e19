; What the installer and the uninstaller share: the registry keys, the minimum Windows, and the
; wait for a running Veltrix.

!include LogicLib.nsh
!include WinVer.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrix"
!define CLASSES "Software\Classes"
!define APPLICATION_KEY "${CLASSES}\Applications\veltrix.exe"
!define PROGID "Veltrix.PlayerProfile"
; Held by a running veltrix.exe for as long as it runs (platform/RunningMark_win.cpp).
!define RUNNING_MUTEX "Local\org.veltrix.Veltrix"
; The exit codes of silent mode (/S) besides 0: Windows too old, Veltrix running.
!define EXIT_OLD_WINDOWS 3
!define EXIT_RUNNING 4

; Qt 6 runs on Windows 10 and later: on anything older the programs would not start at all.
!macro REFUSE_OLD_WINDOWS
    ${IfNot} ${AtLeastWin10}
        MessageBox MB_OK|MB_ICONSTOP "Veltrix needs Windows 10 or later." /SD IDOK
        SetErrorLevel ${EXIT_OLD_WINDOWS}
        Quit
    ${EndIf}
!macroend

; $0: empty when FILE can be replaced or removed (or is not there), else why not: Windows lets
; nobody write over a program that runs, nor over a file another program holds open.
!macro FILE_IN_USE FILE
    StrCpy $0 ""
    ; GENERIC_WRITE, sharing everything, OPEN_EXISTING: fails only on another's open.
    System::Call 'kernel32::CreateFileW(w "${FILE}", i 0x40000000, i 7, p 0, i 3, i 0x80, p 0) p .r1 ?e'
    Pop $2
    ${If} $1 == -1
        ${If} $2 != 2 ; ERROR_FILE_NOT_FOUND
        ${AndIf} $2 != 3 ; ERROR_PATH_NOT_FOUND
            StrCpy $0 "${FILE} is in use"
        ${EndIf}
    ${Else}
        System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
!macroend

; Before files are replaced or removed: a running Veltrix (the mutex it holds), or a program
; file held open, is to be closed by the player; Retry looks again, Cancel ends (in silent
; mode at once, with EXIT_RUNNING).
!macro WAIT_UNTIL_CLOSED PREFIX WHAT
    Function ${PREFIX}WaitUntilClosed
        Push $0
        Push $1
        Push $2
        look:
        StrCpy $0 ""
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r1'
        ${If} $1 != 0
            System::Call 'kernel32::CloseHandle(p r1)'
            StrCpy $0 "Veltrix is running"
        ${EndIf}
        ${If} $0 == ""
            !insertmacro FILE_IN_USE "$INSTDIR\veltrix.exe"
        ${EndIf}
        ${If} $0 == ""
            !insertmacro FILE_IN_USE "$INSTDIR\veltrix-cli.exe"
        ${EndIf}
        ${If} $0 != ""
            DetailPrint "$0"
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$0.$\r$\n$\r$\nClose Veltrix (and \
                veltrix-cli), then choose Retry to ${WHAT}." /SD IDCANCEL IDRETRY look
            SetErrorLevel ${EXIT_RUNNING}
            Quit
        ${EndIf}
        Pop $2
        Pop $1
        Pop $0
    FunctionEnd
!macroend
