#!/usr/bin/env bash
# Runs the example programs in the folder $1 as a user would.
set -euxo pipefail
PATH=$1:$PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_STATE_HOME=$work

printf 'x y z intensity r g b classification\n1 2 3 200 9 8 7 2\n\n4 5 6.5\n' | quillora-import --lidar - a.pzs
quillora-inspect a.pzs >out
grep -q 'lidar, 1 voxels, colours' out
grep -qF '(1.000, 2.000, 3.000) to (4.000, 5.000, 6.500)' out
grep -qE 'traversal: +2 points' out

quillora-view a.pzs a.png >out
grep -q "2 of 2 points" out
grep -qa PNG a.png

fails() { if "$@" 2>complaint; then false; else [[ $? == 1 ]]; fi; }
printf '1 2 3\n1 2 3x\n' | fails quillora-import - b.pzs
grep -q 'line 2' complaint
fails quillora-inspect b.pzs
grep -q 'code 101' complaint

quillora-make-demo site 2000
quillora-inspect site/hall.pzp >out
for line in 'Scans: 3, with 6000 points' 'Red crate, .*hidden, in West|Middle|East|' 'Clips: 1' 'hides scan West' \
  'Blue crate, .* 2 attachment points' 'Preview: [0-9]* bytes'; do
  grep -q "$line" out
done
