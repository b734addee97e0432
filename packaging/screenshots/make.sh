#!/bin/sh
# Makes the software centre's screenshots from the program itself, on an X server in memory
# with a window manager, at a size software centres show well (the window 1280 x 800 under the
# window manager's title bar):
#   sh packaging/screenshots/make.sh [PROGRAM] [DISPLAY]
# PROGRAM is a built program (build/test/src/app/rozuvururi by default), DISPLAY a free display
# number (:51 by default). Needs Xvfb, openbox, xdotool and ImageMagick's import.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=$(realpath "${1:-$root/build/test/src/app/rozuvururi}")
display=${2:-:51}

Xvfb "$display" -screen 0 1280x819x24 -nolisten tcp &
xvfb=$!
wm=
app=
trap 'kill $app $wm $xvfb 2>/dev/null || true' EXIT
export DISPLAY="$display"
sleep 1
openbox &
wm=$!
sleep 1
(cd "$root/data" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$program") &
app=$!

# The program's window with the keyboard focus, without the window manager's frame.
shot() {
    import -window "$(xdotool getactivewindow)" "$here/$1.png"
    echo "$here/$1.png"
}

sleep 5                      # the splash's 3 s, then the introduction
xdotool key alt+v; sleep 2   # the start screen
xdotool type --delay 80 Sanne; sleep 1
shot start
xdotool key alt+h; sleep 2   # the first lesson screen
shot lesson
for screen in 2 3 4 5 6; do xdotool key alt+v; sleep 1.5; done
xdotool key alt+v; sleep 3   # the orchestra screen
shot orchestra
