<#
.SYNOPSIS
Runs Korvel unattended from a share, reports its result and ends with Korvel's exit code.

.DESCRIPTION
Starts Korvel.exe from -KorvelShare with /silent /exitcode and a local result file, waits for it
at most -TimeoutMinutes, prints how many rows ran and which failed, copies the result file to
-ResultShare as <computer name>.json and ends with Korvel's exit code:
  0     every command succeeded, or there was nothing to install
  3010  every command succeeded, one asked for a restart, and Korvel did not restart
  1641  Korvel started the restart itself (RebootWhenFinish="1" in Korvel.XML)
  1602  the window was closed before every checked row ran
  1603  a command failed or could not start, Korvel failed, or this script gave up on it
Run it as SYSTEM or as an administrator: Korvel requires administrator rights.

.PARAMETER KorvelShare
The folder holding Korvel.exe, Korvel.XML and the packages, such as \\fileserver\korvel.

.PARAMETER ResultShare
A folder to copy the result file to, as <computer name>.json. A failed copy is a warning only.

.PARAMETER TimeoutMinutes
How long to wait for Korvel (default 120). After that Korvel is stopped and the script ends with
1603; an installer that Korvel had started keeps running.

.EXAMPLE
powershell.exe -NoProfile -ExecutionPolicy Bypass -File Invoke-Korvel.ps1 -KorvelShare \\fileserver\korvel -ResultShare \\fileserver\korvel-results

The exit code of powershell.exe is Korvel's.

.EXAMPLE
& .\Invoke-Korvel.ps1 -KorvelShare \\fileserver\korvel -TimeoutMinutes 30; if ($LASTEXITCODE -eq 3010) { Restart-Computer -Force }

Called from another script, the exit code is in $LASTEXITCODE. With powershell.exe -Command
instead of -File, end the command with "; exit $LASTEXITCODE" to pass it on.
#>
#Requires -Version 5.1
[CmdletBinding()]
param(
    [Parameter(Mandatory = $true)][string]$KorvelShare,
    [string]$ResultShare,
    [ValidateRange(1, 10080)][int]$TimeoutMinutes = 120
)

$failureCode = 1603
$computer = $env:COMPUTERNAME
$korvel = [IO.Path]::Combine($KorvelShare, 'Korvel.exe')
$resultFile = [IO.Path]::Combine([IO.Path]::GetTempPath(), "korvel-result-$computer.json")

if (-not (Test-Path -LiteralPath $korvel -PathType Leaf)) {
    Write-Error "Korvel.exe not found: $korvel" -ErrorAction Continue
    exit $failureCode
}
# A result file left by an earlier run must not be taken for this one.
Remove-Item -LiteralPath $resultFile -Force -ErrorAction SilentlyContinue

# One argument string with the path quoted: Windows PowerShell joins an array without quotes.
# Start-Process goes through the shell, which allows the elevation Korvel's manifest asks for.
$arguments = '/silent /exitcode "/result:{0}"' -f $resultFile
try {
    $process = Start-Process -FilePath $korvel -ArgumentList $arguments -PassThru -ErrorAction Stop
} catch {
    Write-Error "Korvel could not start: $($_.Exception.Message)" -ErrorAction Continue
    exit $failureCode
}
# Taking the handle now keeps ExitCode readable once the process has ended: Windows PowerShell
# may otherwise report none for a process waited on with a timeout.
$null = $process.Handle
if (-not $process.WaitForExit($TimeoutMinutes * 60000)) {
    Write-Warning "Korvel still runs after $TimeoutMinutes minutes; stopping it."
    Stop-Process -Id $process.Id -Force -ErrorAction SilentlyContinue
    exit $failureCode
}
# Start-Process does not set $LASTEXITCODE: the code comes from the process object.
$code = $process.ExitCode
if ($null -eq $code) { $code = $failureCode }

$result = $null
if (Test-Path -LiteralPath $resultFile -PathType Leaf) {
    try {
        # The file is UTF-8 without a byte-order mark, which Windows PowerShell reads as ANSI
        # unless told otherwise.
        $text = Get-Content -LiteralPath $resultFile -Raw -Encoding UTF8 -ErrorAction Stop
        $result = $text | ConvertFrom-Json -ErrorAction Stop
    } catch {
        Write-Warning "The result file $resultFile cannot be read: $($_.Exception.Message)"
    }
} else {
    Write-Warning "Korvel wrote no result file ($resultFile)."
}
if ($null -ne $result) {
    # Where-Object drops the $null that a missing array would leave in @().
    $ran = @($result.ran | Where-Object { $null -ne $_ })
    $notRun = @($result.notRun | Where-Object { $null -ne $_ })
    # Korvel's own rule: 0 and 18 succeed, 3010 succeeds and asks for a restart.
    $failed = @($ran | Where-Object { $null -eq $_.exitCode -or @(0, 18, 3010) -notcontains $_.exitCode })
    Write-Host ('Korvel on {0}: {1}, exit code {2}, restart {3}' -f $computer, $result.outcome, $code, $result.restart)
    Write-Host ('  {0} row(s) ran, {1} failed, {2} not run' -f $ran.Count, $failed.Count, $notRun.Count)
    foreach ($row in $failed) {
        Write-Host ('  failed: {0} (exit code {1})' -f $row.name, $row.exitCode)
    }
}

if ($ResultShare -and (Test-Path -LiteralPath $resultFile -PathType Leaf)) {
    $target = [IO.Path]::Combine($ResultShare, "$computer.json")
    try {
        Copy-Item -LiteralPath $resultFile -Destination $target -Force -ErrorAction Stop
        Write-Host "Result copied to $target"
    } catch {
        Write-Warning "The result was not copied to ${target}: $($_.Exception.Message)"
    }
}
exit $code
