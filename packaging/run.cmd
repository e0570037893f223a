@echo off
rem Runs byvalue.exe from this folder and waits for a key before it ends,
rem so that a console opened by a double-click stays until it is read.
setlocal
"%~dp0byvalue.exe"
set status=%errorlevel%
echo.
pause
exit /b %status%
