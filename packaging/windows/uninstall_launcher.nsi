; Uninstall.exe: what the list of programs, a package manager or a user runs to
; uninstall zodiac. The uninstaller proper, Uninstall.dat beside it, cannot
; delete itself while it runs, and NSIS's own way round that (an uninstaller
; started without _?= copies itself away, starts the copy and ends at once, with
; 0) would tell the caller nothing of how the uninstall went. So this launcher
; copies Uninstall.dat into its temporary folder, runs the copy on its own
; folder (_?=), waits for it and ends with its exit status: 0 uninstalled, 1
; cancelled, 2 refused with nothing changed, 3 failed part-way.
; Once the copy has removed all else, this launcher and its folder are left:
; a running program's file cannot be deleted. The copy is started once more
; (/Finish=) to delete them as soon as this launcher has ended.
; An installer replacing this install passes _?= itself, and deletes the
; launcher and its folder itself once it has ended.
; NSIS.template.in builds it (!system makensis) with NAME, VERSION,
; FILE_VERSION, VENDOR, REGISTRY_KEY and OUT defined; the keys below are its.

  Unicode true
  Target amd64-unicode
  SetCompressor /SOLID lzma
  RequestExecutionLevel user
  SilentInstall silent
  OutFile "${OUT}"
  Name "${NAME}"

  !define FOLDER_KEY "Software\${VENDOR}\${REGISTRY_KEY}"
  !define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${REGISTRY_KEY}"

  !include LogicLib.nsh
  !include FileFunc.nsh

  VIProductVersion "${FILE_VERSION}"
  VIFileVersion "${FILE_VERSION}"
  VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
  VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
  VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
  VIAddVersionKey /LANG=1033 "FileDescription" "Uninstalls ${NAME} ${VERSION}"
  VIAddVersionKey /LANG=1033 "CompanyName" "${VENDOR}"

Function .onInit
  ${GetParameters} $R0
  ; Whether the caller gave the folder itself (_?=), as an installer does.
  StrCpy $R1 0
  StrCpy $R2 0
  ${Do}
    StrCpy $0 $R0 3 $R2
    ${If} $0 == ""
      ${ExitDo}
    ${ElseIf} $0 == "_?="
      StrCpy $R1 1
      ${ExitDo}
    ${EndIf}
    IntOp $R2 $R2 + 1
  ${Loop}
  ; What the install created above its folder, which the last step removes too.
  ReadRegStr $0 HKCU "${FOLDER_KEY}" ""
  ${If} $0 == $EXEDIR
    ReadRegStr $R3 HKCU "${UNINSTALL_KEY}" "CreatedFolder"
  ${Else}
    ReadRegStr $R3 HKLM "${UNINSTALL_KEY}" "CreatedFolder"
  ${EndIf}

  InitPluginsDir
  StrCpy $R4 "$PLUGINSDIR\Uninstall.exe"
  ClearErrors
  CopyFiles /SILENT /FILESONLY "$EXEDIR\Uninstall.dat" $R4
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} $R4
    MessageBox MB_OK|MB_ICONSTOP "$EXEDIR\Uninstall.dat could not be copied: nothing was uninstalled." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ${If} $R1 == 1
    StrCpy $R5 $R0
  ${Else}
    StrCpy $R5 "$R0 _?=$EXEDIR"
  ${EndIf}
  ClearErrors
  ExecWait '"$R4" $R5' $R6
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "The uninstaller could not be started: nothing was uninstalled." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ${If} $R6 == 0
  ${AndIf} $R1 == 0
    Exec '"$R4" /Finish=$R3 _?=$EXEDIR'
  ${EndIf}
  SetErrorLevel $R6
  Quit
FunctionEnd

Section
SectionEnd
