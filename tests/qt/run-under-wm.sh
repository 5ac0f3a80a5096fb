#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a window test on a virtual X display of its own, with openbox managing
# the windows as a desktop would. Exits 77 (skipped) when a tool is missing.
for tool in xvfb-run Xvfb openbox xprop xwininfo; do
    command -v "$tool" >/dev/null 2>&1 || { echo "run-under-wm: no $tool" >&2; exit 77; }
done
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" sh -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    QT_QPA_PLATFORM=xcb "$@"
    rc=$?
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    exit $rc' run-under-wm "$@"
