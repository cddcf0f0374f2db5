@echo off
rem Group Policy start-up script for Korvel (Computer Configuration > Policies > Windows Settings
rem > Scripts > Startup). It runs as SYSTEM before anyone logs on and reaches the shares with the
rem machine account (DOMAIN\COMPUTER$).
rem
rem   korvel-startup.cmd [KORVEL_SHARE] [RESULTS_SHARE]
rem
rem KORVEL_SHARE   the folder holding Korvel.exe, Korvel.XML and the packages (default below).
rem RESULTS_SHARE  a folder for the result file COMPUTERNAME.json. Without it (and with RESULTS
rem                empty below) Korvel writes %SYSTEMDRIVE%\ZebLog.json beside its text log.
rem
rem The script ends with Korvel's exit code (Windows Installer style, as /exitcode gives it):
rem   0     every command succeeded, or there was nothing to install
rem   3010  every command succeeded, one asked for a restart, and Korvel did not restart
rem   1641  Korvel started the restart itself (RebootWhenFinish="1" in Korvel.XML)
rem   1602  the window was closed before every checked row ran
rem   1603  a command failed or could not start, Korvel failed, or Korvel.exe was not found
setlocal

rem 1. Where Korvel is, and where its result goes: edit the defaults here, or pass arguments.
set "SHARE=\\fileserver\korvel"
set "RESULTS="
if not "%~1"=="" set "SHARE=%~1"
if not "%~2"=="" set "RESULTS=%~2"
rem A trailing backslash would double the one added below.
if "%SHARE:~-1%"=="\" set "SHARE=%SHARE:~0,-1%"
if defined RESULTS if "%RESULTS:~-1%"=="\" set "RESULTS=%RESULTS:~0,-1%"
set "KORVEL=%SHARE%\Korvel.exe"
set "RESULT=/result"
if defined RESULTS set "RESULT=/result:%RESULTS%\%COMPUTERNAME%.json"

rem 2. Korvel.exe must be there: the share may be unreachable (network not up yet, no read
rem    right for the machine account), and start would then show an error box nobody sees.
if exist "%KORVEL%" goto run
echo Korvel.exe not found: "%KORVEL%" 1>&2
set "CODE=1603"
goto note

rem 3. Run Korvel and wait. It is a window program: only start /wait waits for it and gives its
rem    exit code. /silent: no message box when nothing is needed; the countdown in Korvel.XML
rem    starts the run by itself. Blocks in parentheses are avoided on purpose: a share name
rem    holding ")" would end them early.
:run
start "" /wait "%KORVEL%" /silent /exitcode "%RESULT%"
set "CODE=%ERRORLEVEL%"

rem 4. One line of local history. The redirection comes first: "code 0>>file" would redirect
rem    handle 0 and drop the 0 from the line.
:note
>>"%windir%\Temp\korvel-startup.log" echo %date% %time% "%KORVEL%" exit code %CODE%
echo Korvel ended with exit code %CODE%
exit /b %CODE%
