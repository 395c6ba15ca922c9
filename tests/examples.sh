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

# Commas, 16-bit intensities and gzip, from a file and from the standard input. Scaled to 8 bits, two of the three
# points in the middle are bright (128 or more).
printf 'X,Y,Z,Intensity\n0,0,0,0\n2, 2, 1, 65535\n2,2,2,40000\n2 , 2 , 3 , 30000\n4,4,4,0\n' | gzip >wide.csv.gz
for table in wide.csv.gz -; do
  quillora-import "$table" wide.pzs <wide.csv.gz 2>notes
  [[ $(grep -c 'scaled to 0 to 255' notes) == 1 ]]
  ! grep -q sparse notes
  quillora-inspect wide.pzs >out
  grep -qF '(0.000, 0.000, 0.000) to (4.000, 4.000, 4.000)' out
  grep -qE 'the bright points of the middle: +2 points' out
done

# EPSG:2994 is in international feet, and has no unit of its own for heights.
printf '636500 849200 450\n636510 849210 460\n' | quillora-import --crs EPSG:2994 - feet.pzs 2>notes
grep -q '0.3048 m' notes
quillora-inspect feet.pzs >out
grep -qF '(194005.200, 258836.160, 137.160) to (194008.248, 258839.208, 140.208)' out

# A hundred points 10 m apart fill a hundred cubes of a terrestrial scan.
seq 0 10 990 | sed 's/$/ 0 0/' >line.xyz
quillora-import line.xyz line.pzs 2>notes
grep -q 'sparse.*--lidar' notes
quillora-import --lidar line.xyz line.pzs 2>notes
! grep -q sparse notes

fails() {
  local status=$1
  shift
  if "$@" 2>complaint; then false; else [[ $? == "$status" ]]; fi
}
while IFS='|' read -r table complaint; do
  printf "$table" | fails 1 quillora-import - b.pzs
  grep -qF "$complaint" complaint
done <<'TABLES'
1 2 3\n1 2 3x\n|line 2, column 3 (z): "3x" is not a number
x y z\n1 2 nan\n|line 2, column 3 (z): "nan" is not finite
1,2,3,4,5,6,7,8,9\n|line 1, column 9: there are only 8 columns
1 2 3 300 256\n|line 1, column 5 (r): 256 lies outside 0 to 255
1 2 3 70000\n|line 1, column 4 (intensity): 70000 lies outside 0 to 65535
1 2 3 -1\n|line 1, column 4 (intensity): -1 lies outside 0 to 65535
1,,3\n|line 1, column 2 (y): there is no value before the comma
1 2 3,\n|line 1, column 4 (intensity): there is no value after the comma
1 2\n|line 1, column 3 (z): a point needs x, y and z
TABLES
head -c 30 wide.csv.gz | fails 1 quillora-import - b.pzs
grep -q 'cannot be read' complaint
fails 1 quillora-import missing.xyz b.pzs
grep -q 'cannot be opened' complaint
fails 2 quillora-import --terrestrial line.xyz b.pzs
grep -q 'unknown option --terrestrial' complaint
fails 2 quillora-import --crs NOT:A:SYSTEM line.xyz b.pzs
grep -q 'NOT:A:SYSTEM: PROJ does not know it' complaint
fails 1 quillora-inspect b.pzs
grep -q 'code 101' complaint

# A scan that the user names as drafts were once named stays when another is written beside it, however old it is.
quillora-import line.xyz .quillora-2026
touch -d '1 hour ago' .quillora-2026
cp .quillora-2026 kept
quillora-import line.xyz beside.pzs
cmp .quillora-2026 kept

# Another user's link in a shared folder is not followed.
if [[ $(id -u) == 0 ]]; then
  mkdir -m 1777 shared
  echo "the victim's" >victim
  ln -s "$work/victim" shared/planted.pzs
  chown -h 65534:65534 shared/planted.pzs
  fails 1 quillora-import line.xyz shared/planted.pzs
  [[ $(cat victim) == "the victim's" ]]
  grep -q 'planted.pzs is a link' quillora/quillora.log
fi

quillora-make-demo site 2000
quillora-inspect site/hall.pzp >out
for line in 'Scans: 3, with 6000 points' 'Red crate, .*hidden, in West|Middle|East|' 'Clips: 1' 'hides scan West' \
  'Blue crate, .* 2 attachment points' 'Preview: [0-9]* bytes'; do
  grep -q "$line" out
done
