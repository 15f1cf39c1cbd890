# Shared by scripts/test and scripts/run: a display, a quiet Wine prefix, the stand-in runtime.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
export WINEARCH=win64

started_xvfb=""
wine_display_up() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return; fi
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  started_xvfb=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return; sleep 0.1; done
  echo "could not start Xvfb on $DISPLAY" >&2
  return 1
}

wine_display_down() {
  [ -n "$started_xvfb" ] && kill "$started_xvfb" 2>/dev/null || true
}

wine_prefix_ready() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
}

# Every program of the prefix then shares one Wine desktop, which draws frames, the taskbar and
# the notification area itself, as Windows would, with no window manager on the display.
wine_use_desktop() {
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d 1920x1080 /f \
    >/dev/null 2>&1
  wineserver -w
}

# The stand-in is found the way a real runtime is: a channel's ClientState key in the 32-bit
# view naming a version folder that holds EBWebView\x64\EmbeddedBrowserWebView.dll.
stand_in_key='HKLM\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
wine_install_stand_in() {
  local dll="$PWD/build/windows/tests/stand-in/EmbeddedBrowserWebView.dll"
  local folder="$WINEPREFIX/drive_c/stand-in/120.0.2210.91"
  mkdir -p "$folder/EBWebView/x64"
  cp "$dll" "$folder/EBWebView/x64/"
  wine reg add "$stand_in_key" /v EBWebView /t REG_SZ /d 'C:\stand-in\120.0.2210.91' /f /reg:32 >/dev/null 2>&1
}
wine_remove_stand_in() {
  wine reg delete "$stand_in_key" /f /reg:32 >/dev/null 2>&1 || true
}
unset TZ  # a Linux TZ value misleads the Windows C runtime under Wine
