; SPDX-License-Identifier: Zlib
; The brisk2D installer (NSIS), made by make_package.sh: for the current user, without
; administrator rights, into %LOCALAPPDATA%\Programs\brisk2d; a Start-menu entry that starts the
; game in Pictures\brisk2d, so F9 captures land in Pictures\brisk2d\capture; an entry in the list
; of installed programs. /S installs (and uninstalls) without a word.
; Defined by make_package.sh: VERSION, STAGE, REMOVALS, INSTALLED_KIB, ICON, OUTFILE.
; A 64-bit installer for a 64-bit game, which also runs where Wine has no 32-bit side.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define uninstallKey "Software\Microsoft\Windows\CurrentVersion\Uninstall\brisk2d"
!define publisher "The brisk2D developers"

Name "brisk2D ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\brisk2d"
InstallDirRegKey HKCU "${uninstallKey}" "InstallLocation"
BrandingText "brisk2D ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "brisk2D"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "brisk2D ${VERSION} setup"
VIAddVersionKey "CompanyName" "${publisher}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${publisher}; zlib licence"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartGame
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The folder the Start-menu entry starts the game in: the player's own pictures.
!define playFolder "$PICTURES\brisk2d"

Section "brisk2D"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; A shortcut's working directory is the output path when it is made.
  CreateDirectory "${playFolder}"
  SetOutPath "${playFolder}"
  CreateShortcut "$SMPROGRAMS\brisk2D.lnk" "$INSTDIR\brisk2d.exe" "" "$INSTDIR\brisk2d.exe" 0 \
                 SW_SHOWNORMAL "" "Smash the pins with a spinning ball"
  SetOutPath "$INSTDIR"

  WriteRegStr HKCU "${uninstallKey}" "DisplayName" "brisk2D"
  WriteRegStr HKCU "${uninstallKey}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${uninstallKey}" "Publisher" "${publisher}"
  WriteRegStr HKCU "${uninstallKey}" "DisplayIcon" "$INSTDIR\brisk2d.exe,0"
  WriteRegStr HKCU "${uninstallKey}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${uninstallKey}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${uninstallKey}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${uninstallKey}" "EstimatedSize" ${INSTALLED_KIB}
  WriteRegDWORD HKCU "${uninstallKey}" "NoModify" 1
  WriteRegDWORD HKCU "${uninstallKey}" "NoRepair" 1
SectionEnd

; Started as the Start-menu entry starts it, so its captures go where README.txt says.
Function StartGame
  SetOutPath "${playFolder}"
  Exec '"$INSTDIR\brisk2d.exe"'
FunctionEnd

; Exactly what the installer put there, and the game's logs; the player's captures, and any
; folder still holding something of theirs, stay.
Section "Uninstall"
  SetShellVarContext current
  SetOutPath "$TEMP"
!include "${REMOVALS}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\brisk2D.lnk"
  RMDir "${playFolder}"
  Delete "$LOCALAPPDATA\brisk2d\brisk2d.log"
  Delete "$LOCALAPPDATA\brisk2d\brisk2d-effects.log"
  RMDir "$LOCALAPPDATA\brisk2d"
  DeleteRegKey HKCU "${uninstallKey}"
  Call un.RemoveOwnCopy
SectionEnd

; The uninstaller runs as a copy of itself in $TEMP, which it cannot delete while it runs and,
; without administrator rights, cannot have deleted at the next restart either: a hidden cmd
; script removes that copy once it can, then its folder and itself.
Function un.RemoveOwnCopy
  StrCmp $EXEDIR $INSTDIR ranInPlace
  !define remover "$TEMP\brisk2d-uninstall.cmd"
  FileOpen $0 "${remover}" w
  FileWrite $0 '@echo off$\r$\nset tries=0$\r$\n:again$\r$\ndel "$EXEPATH" >nul 2>&1$\r$\n'
  FileWrite $0 'set /a tries+=1$\r$\nif exist "$EXEPATH" if %tries% lss 1000000 goto again$\r$\n'
  FileWrite $0 'rmdir "$EXEDIR" >nul 2>&1$\r$\ndel "%~f0" >nul 2>&1$\r$\n'
  FileClose $0
  SetOutPath "$TEMP"
  ExecShell "" "$SYSDIR\cmd.exe" '/c "${remover}"' SW_HIDE
ranInPlace:
FunctionEnd
