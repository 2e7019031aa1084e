; The Windows installer of Tessarin, made by scripts/windows.sh with Debian's nsis:
;   makensis -DVERSION=3.0 -DSTAGE=<program folder> -DFILES=<files.nsh> -DOUTFILE=<setup.exe> tessarin.nsi
;
; Installs for the current user into %LOCALAPPDATA%\Programs\Tessarin without
; administrator rights; started as administrator (or with /AllUsers) it installs
; for every user into Program Files. /S installs silently, /CurrentUser and
; /AllUsers choose the mode, /D=<folder> (last) the folder.
; The uninstaller removes the program's own files only: data.dat, tessarin.ini,
; backups and every other file a user made stay where they are.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "Tessarin"
!define SHORTCUT "Tessarin 成绩统计分析"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin"

Name "${SHORTCUT}"
Caption "${SHORTCUT} ${VERSION} 安装"
UninstallCaption "${SHORTCUT} ${VERSION} 卸载"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tessarin"
BrandingText "Tessarin ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=2052 "ProductName" "${SHORTCUT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${SHORTCUT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "Tessarin"
VIAddVersionKey /LANG=2052 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tessarin.exe"
!define MUI_FINISHPAGE_RUN_TEXT "启动 ${SHORTCUT}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Var AllUsers

; Every user's install when elevated or asked for with /AllUsers; /CurrentUser wins.
Function .onInit
    SetRegView 64
    StrCpy $AllUsers 0
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
        StrCpy $AllUsers 1
    ${EndIf}
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/AllUsers" $2
    ${IfNot} ${Errors}
        ${If} $AllUsers == 0
            MessageBox MB_ICONSTOP "为所有用户安装需要以管理员身份运行安装程序。" /SD IDOK
            Abort
        ${EndIf}
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/CurrentUser" $2
    ${IfNot} ${Errors}
        StrCpy $AllUsers 0
    ${EndIf}
    ; /D= sets $INSTDIR before .onInit; keep the folder it named.
    ; (compared while $LOCALAPPDATA is still the user's own)
    ${If} $AllUsers == 1
        ${If} $INSTDIR == "$LOCALAPPDATA\Programs\Tessarin"
            StrCpy $INSTDIR "$PROGRAMFILES64\Tessarin"
        ${EndIf}
        SetShellVarContext all
    ${EndIf}
FunctionEnd

!macro WriteUninstallEntry ROOT
    WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayName" "${SHORTCUT}"
    WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "Publisher" "Tessarin"
    WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tessarin.exe"
    WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoRepair" 1
!macroend

Section "Tessarin" SecMain
    SectionIn RO
    SetOutPath "$INSTDIR"
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    SetOutPath "$INSTDIR"
    CreateShortCut "$SMPROGRAMS\${SHORTCUT}.lnk" "$INSTDIR\tessarin.exe" "" "$INSTDIR\tessarin.exe" 0
    CreateShortCut "$DESKTOP\${SHORTCUT}.lnk" "$INSTDIR\tessarin.exe" "" "$INSTDIR\tessarin.exe" 0

    ; Listed in Apps & features (应用和功能): per user under HKCU, for all users under HKLM.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${If} $AllUsers == 1
        !insertmacro WriteUninstallEntry HKLM
    ${Else}
        !insertmacro WriteUninstallEntry HKCU
    ${EndIf}
SectionEnd

; The uninstaller finds its mode in the registry entry that names its folder.
Function un.onInit
    SetRegView 64
    StrCpy $AllUsers 0
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        StrCpy $AllUsers 1
        SetShellVarContext all
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${SHORTCUT}.lnk"
    Delete "$DESKTOP\${SHORTCUT}.lnk"
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    ; Removed only when empty: a data folder beside the program stays.
    RMDir "$INSTDIR"
    ${If} $AllUsers == 1
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${Else}
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${EndIf}
SectionEnd
