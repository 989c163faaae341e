; The installer of the game for Windows, made with Debian's NSIS (makensis) by the `installer` target
; of the Windows build (dist/windows/package.cmake), which names what it holds:
;
;   STAGE      the folder the game is installed into for packing (the zip's contents)
;   OUTFILE    doreruda-<version>-win64-setup.exe
;   VERSION    the game's version, four numbers
;   PUBLISHER  the maker's name (the version record's company name)
;   ICON       the game's icon, doreruda.ico
;   EXE        the program's file name, doreruda.exe
;   APPNAME    the application title, "Quib Game"
;   COPYRIGHT  the copyright line of the game's licence
;   SIGN       sign.sh, which signs the uninstaller and the installer when a certificate is named
;
; For the player alone, without administrator rights: the game goes to their own programs folder
; (%LOCALAPPDATA%\Programs\Quib Game), its shortcut to their Start menu, its uninstall entry to their
; part of the registry. `/S` installs and uninstalls silently; `/D=FOLDER`, last, names another folder.

Unicode true
; The 64-bit stub: the game is a 64-bit program, and a 64-bit-only Windows (or Wine) runs no other.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS Win10
ManifestDPIAware true
!uninstfinalize '"${SIGN}" "%1"'
!finalize '"${SIGN}" "%1"'

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APPNAME}"
!define SHORTCUT "$SMPROGRAMS\${APPNAME}.lnk"

Name "${APPNAME}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${APPNAME}"
; A folder chosen before is offered again.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${APPNAME} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

    ; The entry in Windows' list of installed programs.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APPNAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Everything the installer made, and nothing else: the files it wrote (the licences' folder is the
; game's alone), the shortcut, the entry, and the folder once it is empty.
Section "Uninstall"
    SetShellVarContext current
    Delete "${SHORTCUT}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    Delete "$INSTDIR\${EXE}"
    Delete "$INSTDIR\LICENSE.txt"
    RMDir /r "$INSTDIR\licenses"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; Windows' folder of per-user programs, if the game was all it held (the installer made it).
    RMDir "$LOCALAPPDATA\Programs"
    ; The uninstaller runs from a copy of itself in a temporary folder, which it cannot remove while it
    ; runs: the copy and then its folder go at Windows' next start, in that order.
    Delete /REBOOTOK "$EXEPATH"
    RMDir /REBOOTOK "$EXEDIR"
SectionEnd
