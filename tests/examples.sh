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

# Tables as exporters write them. Each case gives the options, the table (a format for printf), the notes that must
# each be given once, joined by ';', and what quillora-inspect --points lists under its heading, sorted and joined by
# ';'. What it lists goes back in through the importer as it is.
heading='"X","Y","Z","Intensity","ReturnNumber","NumberOfReturns","ScanDirectionFlag","EdgeOfFlightLine",'
heading+='"Classification","Synthetic","KeyPoint","Withheld","Overlap","ScanAngleRank","UserData","PointSourceId",'
heading+='"GpsTime","Red","Green","Blue"'
row='674522.000,1206771.750,627.590,1931.000,1.000,1.000,0.000,0.000,2.000,0.000,0.000,0.000,0.000,59.000,1.000,'
row+='55.000,159214342.370,48896.000,51712.000,49408.000'
skipped='columns ReturnNumber, NumberOfReturns, ScanDirectionFlag, EdgeOfFlightLine, Synthetic, KeyPoint, Withheld, '
skipped+='Overlap, ScanAngleRank, UserData, PointSourceId, GpsTime, which are skipped'
wide='674522.000 1206771.750 627.590 120 190 201 192'
normalised='1.000 2.000 3.000 128 64 255 0 -;4.000 5.000 6.000 255 0 128 0 -'
dropped='the classes of 1 points are dropped, since a terrestrial scan keeps none; --lidar keeps them'
blankNames='1.000 2.000 3.000 40 200 100 50 -'
counted='1.000 2.000 3.000 0 10 20 30 -;4.000 5.000 6.000 255 0 0 0 -;7.000 8.000 9.000 128 1 1 1 -'
twelveBit='1.000 2.000 3.000 6 - - - -;4.000 5.000 6.000 167 - - - -'
sixteenBit='1.000 2.000 3.000 0 - - - -;4.000 5.000 6.000 16 - - - -'
ties='1.000 0.000 0.000 26 - - - -;2.000 0.000 0.000 77 - - - -;3.000 0.000 0.000 128 - - - -;'
ties+='4.000 0.000 0.000 179 - - - -;5.000 0.000 0.000 230 - - - -'
black='4.000 5.000 6.000 0 0 0 0 -'
sections='1.000 2.000 3.000 0 - - - -;4.000 5.000 6.000 128 - - - -;7.000 8.000 9.000 255 - - - -'
returns='1.000 2.000 3.000 - - - - -;10.000 11.000 12.000 - - - - -;4.000 5.000 6.000 - - - - -;'
returns+='7.000 8.000 9.000 - - - - -'
listing='x y z intensity r g b classification'
while IFS='|' read -r options table notes points; do
  printf -- "$table" | quillora-import $options - c.pzs 2>notes
  IFS=';' read -ra expected <<<"$notes"
  for note in "${expected[@]}"; do [[ $(grep -cF -- "$note" notes) == 1 ]]; done
  quillora-inspect --points c.pzs >listed
  [[ $(head -1 listed) == "$listing" && $(sed 1d listed | LC_ALL=C sort | paste -sd';') == "$points" ]]
  quillora-import ${options%%--columns*} listed again.pzs 2>notes
  cmp listed <(quillora-inspect --points again.pzs)
done <<TABLES
|//X,Y,Z,R,G,B\n1 2 3 84 102 93\n||1.000 2.000 3.000 - 84 102 93 -
--lidar|x y z intensity classification\n1 2 3 7 2\n||1.000 2.000 3.000 7 - - - 2
--lidar|# 'Z' "y" X Class I\n3 2 1 2 7\n||1.000 2.000 3.000 7 - - - 2
--lidar|$heading\n$row\n|$skipped;intensities above 255;colours above 255|$wide 2
|$heading\r\n$row\r\n|$dropped|$wide -
|x y z i r g b\n1 2 3 0 48896 0 65535\n|colours above 255 are taken as 16-bit and scaled to 0 to 255|1.000 2.000 3.000 - 190 0 255 -
|x y z i r g b\n1 2 3 12.7 9.5 2.4 200.5\n4 5 6 1 0 0 0\n||1.000 2.000 3.000 13 10 2 201 -;4.000 5.000 6.000 1 0 0 0 -
|x y z i r g b\n1 2 3 0.5 0.25 1 0\n4 5 6 1 0 0.5 0\n|intensities lie from 0 to 1;colours lie from 0 to 1|$normalised
|x y z i\n1 2 3 0.4\n4 5 6 0.2\n|intensities lie from 0 to 1|1.000 2.000 3.000 102 - - - -;4.000 5.000 6.000 51 - - - -
|\n \nx y z\n1 2 3\n||1.000 2.000 3.000 - - - - -
|+1 2 3\n4 5 6\n||1.000 2.000 3.000 - - - - -;4.000 5.000 6.000 - - - - -
|1e-400 2 3\n||0.000 2.000 3.000 - - - - -
--lidar|-1e9 0 0\n0 1e9 0\n||-1000000000.000 0.000 0.000 - - - - -;0.000 1000000000.000 0.000 - - - - -
|//X,Y,Z,Intensity,Return Number,R,G,B\n1,2,3,40,1,200,100,50\n|columns Return Number, which|$blankNames
--lidar|X\tY\tZ\tScalar field\tIntensity\tClassification\n1\t2\t3\t0.5\t7\t2\n||1.000 2.000 3.000 7 - - - 2
|x y z i r g b\n1 2 3 0 200 100 50\n4 5 6 1 2 3 4\n||1.000 2.000 3.000 0 200 100 50 -;4.000 5.000 6.000 1 2 3 4 -
|x\ty\tz\ti\n637177,98\t849393,95\t411,19\t4\n||637177.980 849393.950 411.190 4 - - - -
|//X;Y;Z;R;G;B\n1,5;2,25;3;84;102;93\n||1.500 2.250 3.000 - 84 102 93 -
|x\ty\tz\ti\tr\tg\tb\n1\t2\t3\t\t10\t20\t30\n4\t5\t6\t\t\t\t\n||1.000 2.000 3.000 - 10 20 30 -;4.000 5.000 6.000 - 0 0 0 -
|x;y;z;intensity;r;g;b\n1;2;3;;10;20;30\n||1.000 2.000 3.000 - 10 20 30 -
|3\n1 2 3 -2048 10 20 30\n4 5 6 2047 0 0 0\n7 8 9 0 1 1 1\n|the first line counts the points|$counted
|,X,Y,Z\n0,1.5,2,3\n1,4,5,6\n||1.500 2.000 3.000 - - - - -;4.000 5.000 6.000 - - - - -
|x y z i\n1 2 3 103\n4 5 6 2687\n|intensities above 255 are taken as 12-bit|$twelveBit
|x y z i\n1 2 3 103\n4 5 6 4096\n|intensities above 255 are taken as 16-bit|$sixteenBit
|x y z i\n1 0 0 0.1\n2 0 0 0.3\n3 0 0 0.5\n4 0 0 0.7\n5 0 0 0.9\n|intensities lie from 0 to 1|$ties
--columns x,y,z,r,g,b,intensity|1 2 3 84 102 93 4\n||1.000 2.000 3.000 4 84 102 93 -
--columns x,y,z,r,g,b,intensity|2\n1 2 3 84 102 93 4\n4 5 6 0 0 0 0\n||1.000 2.000 3.000 4 84 102 93 -;$black
|//X,Y,Z,R,G,B,Intensity\n2\n1,2,3,84,102,93,4.000000\n4,5,6,0,0,0,0.000000\n||1.000 2.000 3.000 4 84 102 93 -;$black
|2\n1 2 3 -2048\n4 5 6 0\n1\n7 8 9 2047\n|the first line counts|$sections
|1 2 3\r4 5 6\r\r7 8 9\r\n10 11 12\r||$returns
|x\ty\tz\n637177,980\t849393,950\t411,190\n||637177.980 849393.950 411.190 - - - - -
|"X","Y","Z","Intensity"\n"1","2","3","4"\n||1.000 2.000 3.000 4 - - - -
|"1";"2,5";" 3 "\n||1.000 2.500 3.000 - - - - -
|x y z intensity r g b classification\n1 2 3 - 84 102 93 -\n||1.000 2.000 3.000 - 84 102 93 -
TABLES

# Gzip members one after another are one table, each with the same heading or none, and zeros after them are
# passed over; other bytes after them are not.
{ printf '1 2 3\n' | gzip; printf '4 5 6\n' | gzip; } >two.gz
{ printf 'x,y,z\n1,2,3\n' | gzip; printf 'x,y,z\n4,5,6\n' | gzip; head -c 1000 /dev/zero; } >tiles.gz
for table in two.gz tiles.gz; do
  quillora-import $table two.pzs
  [[ $(quillora-inspect --points two.pzs | wc -l) == 3 ]]
done

# On a terminal, a long import shows how far it has come.
script -qec "{ printf '1 2 3\n'; sleep 1; printf '4 5 6\n'; } | quillora-import - slow.pzs" /dev/null >terminal
grep -q '2 points read' terminal
grep -q 'slow.pzs: writing 2 points, 0 s' terminal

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
# A carriage return and line feed that a read of 128 KiB splits are one line end.
{ printf 'x y z'; head -c 131066 /dev/zero | tr '\0' ' '; printf '\r\n1 2 3\r\n4 5 x\r\n'; } >split.txt
fails 1 quillora-import split.txt b.pzs
grep -qF 'split.txt: line 3, column 3 (z): "x" is not a number' complaint

while IFS='|' read -r table complaint; do
  printf -- "$table" | fails 1 quillora-import - b.pzs
  grep -qF -- "$complaint" complaint
done <<'TABLES'
1 2 3\n1 2 3x\n|line 2, column 3 (z): "3x" is not a number
x y z\n1 2 nan\n|line 2, column 3 (z): "nan" is not finite
1,2,3,4,5,6,7,8,9\n|line 1, column 4: without a heading, a table is read only as "x y z"
x y z i r\n1 2 3 300 65536\n|line 2, column 5 (r): 65536 lies outside 0 to 65535
x y z i r g b class\n1 2 3 0 0 0 0 256\n|line 2, column 8 (class): 256 lies outside 0 to 255
x y z i r g b class\n1 2 3 0 0 0 0 2.5\n|line 2, column 8 (class): 2.5 is not a whole number
x y z intensity\n1 2 3 70000\n|line 2, column 4 (intensity): 70000 lies outside 0 to 65535
x y z intensity\n1 2 3 -1\n|line 2, column 4 (intensity): -1 lies outside 0 to 65535
1,,3\n|line 1, column 2 (y): there is no value before the comma
x y z intensity\n1 2 3,\n|line 2, column 4 (intensity): there is no value after the comma
1 2\n|line 1, column 3 (z): a point needs x, y and z
1 2 3 7 2\n|line 1, column 4: without a heading, a table is read only as "x y z", and under a count of its points as
1 2 3 84 102 93 4\n|--columns "x y z r g b intensity", which leaves a large table as it is
1 2 3 40 1 2\n|this line holds 6 values, whose order the table does not tell
1,2,3,84,102,93,4\n|this line holds 7 values, whose order the table does not tell
1\t2\t3\t84\t102\t93\t4\n|this line holds 7 values, whose order the table does not tell
1 2 3 0 0 1\n4 5 6 0 0 1\n|this line holds 6 values, whose order the table does not tell
159214342.37 1 2 3\n|"//X Y Z R G B Intensity" as CloudCompare writes them or "x y z intensity r g b" as PTS orders them
2\n1 2 3 84 102 93 4\n4 5 6 10 20 30 5\n|its columns may be "x y z intensity r g b", as PTS orders them, or
1\n1 2 3 -5 300 0 0\n|since some colours lie beyond 0 to 255; name them with --columns
x\ty\tz\ti\n1.5\t2\t3\t1,931\n|line 2, column 4 (i): "1,931" may have a comma between thousands, or a decimal comma
1\n1 2 3\n2\n4 5 6\n|line 3 holds only 2, which is no point, and is no count of the points either, since 1 follow it
1 2 3\r4 5\r|line 2, column 3 (z): a point needs x, y and z
1,5 2,5 3,5\n|line 1, column 1: blanks and commas both separate values here, so a comma between digits may be a decimal
//X Y Z Scalar field R G B\n1 2 3 0.5 10 20 30\n|line 1: the heading names 8 columns, but no line holds more than 7
5\n1 2 3\n|line 1 holds only 5, which is no point, and is no count of the points either, since 1 follow it
3\n1 2 3 2048\n|line 2, column 4 (intensity): 2048 lies outside -2048 to 2047
\xff\xfex\x00 \x00y\x00\n|-: is UTF-16 text, which is not read; save it as UTF-8
x y \xe2\x80\xae\xc2\x9b\xff\n|and "x y \u202e\u009b\xff" names no z
x,,z\n|line 1, column 2: the column has no name
1e999 2 3\n|line 1, column 1 (x): 1e999 is too large for any number to be read
4 5 6\n1 2 -1e999\n|line 2, column 3 (z): -1e999 is too large for any number to be read
1 0 1.000000001e9\n|line 1, column 3 (z): 1.000000001e9 lies more than a million kilometres from the origin
x y z\n-1000000000.001 0 0\n|line 2, column 1 (x): -1000000000.001 lies more than a million kilometres from the origin
1 2 3\x07\n|line 1, column 3 (z): "3\x07" is not a number
|-: holds no points
x y z\n\n|-: holds no points
\x1f|line 1, column 1: a heading must name x, y and z, and "\x1f" names no x, y or z
X Y Intensity\n1 2 3\n|line 1, column 1: a heading must name x, y and z, and "X Y Intensity" names no z
x y X z\n|line 1, column 3: "X" names x a second time
x "y z\n|line 1, column 2: the quote is not closed
x y z\n1 2 3 4\n|line 2, column 4: the heading names only 3 columns
z y x\n1 2\n|line 2, column 3 (x): a point needs x, y and z
TABLES
# The range is that of metres: 3.281e9 international feet lie beyond a million kilometres, 3.28e9 do not.
printf '3280000000 0 0\n0 0 3281000000\n' | fails 1 quillora-import --crs EPSG:2994 - b.pzs
grep -qF 'line 2, column 3 (z): 3281000000 lies more than a million kilometres from the origin' complaint
{ printf '1 2 '; head -c 1000000 /dev/zero; } | fails 1 quillora-import - b.pzs
grep -qF 'line 1, column 3 (z): "\x00\x00' complaint
(($(wc -c <complaint) < 200))
# A line longer than any table's is refused before it is held.
{ printf '1 2 '; head -c 100000000 /dev/zero | tr '\0' 7; } | gzip >long.gz
fails 1 quillora-import long.gz b.pzs
grep -qF 'long.gz: line 1 is longer than 1 MiB' complaint
{ printf '1 2 3\n' | gzip; printf 'more'; } | fails 1 quillora-import - b.pzs
grep -qF 'cannot be read after line 1: the gzip data ends at byte 26, and other bytes follow it' complaint
head -c 30 wide.csv.gz | fails 1 quillora-import - b.pzs
grep -q 'cannot be read' complaint
fails 1 quillora-import missing.xyz b.pzs
grep -qF 'missing.xyz: cannot be opened: No such file or directory' complaint
fails 1 quillora-import line.xyz nowhere/b.pzs
grep -qF 'nowhere/b.pzs: cannot be written: No such file or directory' complaint
mkdir folder
fails 1 quillora-import line.xyz folder
grep -qF 'folder: cannot be written: it is a folder' complaint
fails 2 quillora-import --terrestrial line.xyz b.pzs
grep -q 'unknown option --terrestrial' complaint
fails 2 quillora-import --columns x,y,y line.xyz b.pzs
grep -qF -- '--columns: column 3: "y" names y a second time' complaint
fails 1 quillora-import --columns x,y,z wide.csv.gz b.pzs
grep -qF 'wide.csv.gz: line 1 is a heading, which names the columns itself; leave out --columns' complaint
fails 2 quillora-import --crs NOT:A:SYSTEM line.xyz b.pzs
grep -q 'NOT:A:SYSTEM: PROJ does not know it' complaint
fails 1 quillora-inspect b.pzs
grep -qF "b.pzs: code 101, the operation failed; opening $work/b.pzs failed: it does not exist" complaint

# The tools print the cause that the library logged beside the code, and names as the log escapes them.
mkdir folder.pzp
: >empty.pzp
printf 'PK\3\4' >cut.pzp
printf '<x' >bad.xml
zip -q badxml.pzp bad.xml
name=$'esc\x1b\nname.pzp'
neither='code 100103, the file is neither a project nor a scene file'
while IFS='|' read -r file complaint; do
  fails 1 quillora-inspect "$file"
  grep -qF -- "$complaint" complaint
  [[ $(wc -l <complaint) == 1 ]] && ! grep -q $'\x1b' complaint
done <<TOOLS
missing.pzp|missing.pzp: $neither; opening $work/missing.pzp failed: it does not exist
folder.pzp|folder.pzp: $neither; opening $work/folder.pzp failed: it is a folder, not a file
empty.pzp|empty.pzp: $neither; opening $work/empty.pzp failed: it is empty, so it is not a ZIP archive
cut.pzp|failed: it begins as a ZIP archive, but its end, which lists the entries, is missing or damaged: it may have
badxml.pzp|failed: its XML file 'bad.xml' does not parse: line 1, column 3
TOOLS
fails 1 quillora-inspect "$name"
[[ $(cat complaint) == "esc\\x1b\\nname.pzp: $neither; opening $work/esc\\x1b\\nname.pzp failed: it does not exist, and "* ]]
# One changed byte anywhere in the state at the start of a scan's header, its checksum too, is told as such.
printf 'x y z\n1 2 3\n' | quillora-import - state.pzs
for offset in 5 255 503 504 511; do
  cp state.pzs flipped.pzs
  printf '\x5a' | dd of=flipped.pzs bs=1 seek=$offset conv=notrunc status=none
  fails 1 quillora-inspect flipped.pzs
  grep -qF "code 100001, a scan file is damaged or is no scan file; opening a scan failed: $work/flipped.pzs: the state at the start of its header is damaged" complaint
done
fails 1 quillora-view missing.pzp missing.png
grep -qF "missing.pzp: $neither; opening $work/missing.pzp failed: it does not exist" complaint
quillora-inspect --help | grep -qF 'usage: quillora-inspect [--points] FILE'
quillora-import --help | grep -qF 'usage: quillora-import'
fails 2 quillora-inspect --points
printf 'x y z\n1 2 3\n' >"$name"
fails 1 quillora-import "$name" "$name.txt"
[[ $(cat complaint) == 'esc\x1b\nname.pzp.txt: cannot be written: its name does not end in .pzs, and only such scans are opened' ]]

# The importer writes over neither its table, by any name, nor a file that the library would not open as a scan.
cp line.xyz table.pzs
ln -s table.pzs link.pzs
while IFS='|' read -r table scan complaint; do
  fails 1 quillora-import "$table" "$scan" <table.pzs
  [[ $(cat complaint) == "$scan: cannot be written: $complaint" ]]
  cmp table.pzs line.xyz
done <<'TOOLS'
table.pzs|table.pzs|it is the table that is to be read
table.pzs|./table.pzs|it is the table that is to be read
link.pzs|table.pzs|it is the table that is to be read
table.pzs|link.pzs|it is the table that is to be read
-|table.pzs|it is the table that is to be read
line.xyz|line.xyz|it is the table that is to be read
line.xyz|out.txt|its name does not end in .pzs, and only such scans are opened
line.xyz||a scan needs a name that ends in .pzs
TOOLS
[[ ! -e out.txt && -L link.pzs ]]

# quillora-make-demo checks what it is given before it writes anything.
: >file
while IFS='|' read -r status complaint arguments; do
  fails "$status" quillora-make-demo $arguments
  grep -qF -- "$complaint" complaint
done <<'TOOLS'
2|the points of each scan are a whole number from 1 to 100000000|demo -5
2|the points of each scan are a whole number from 1 to 100000000|demo 99999999999999
2|abc: the points of each scan are a whole number|demo abc
2|usage: quillora-make-demo FOLDER|--help2
1|file: cannot hold the site: it is not a folder|file 10
1|file/demo: cannot hold the site: Not a directory|file/demo 10
TOOLS
[[ ! -e demo && ! -e --help2 ]]
quillora-make-demo --help | grep -qF 'usage: quillora-make-demo FOLDER'
[[ ! -e --help ]]

# A scan that the user names as drafts were once named stays when another is written beside it, however old it is.
quillora-import line.xyz draft.pzs
mv draft.pzs .quillora-2026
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

  # Nor is another user's file replaced where only the group folder would allow it.
  mkdir -m 2775 group
  chgrp 65534 group
  echo "the owner's" >group/theirs.pzs
  chown 65534:65534 group/theirs.pzs
  chmod 755 "$work"
  setpriv --reuid=65533 --regid=65534 --clear-groups env TMPDIR="$work/group" XDG_STATE_HOME="$work/group" \
    quillora-import line.xyz group/theirs.pzs 2>complaint && false
  grep -qF 'group/theirs.pzs may not be written by this user' group/quillora/quillora.log
  grep -qF 'group/theirs.pzs: not written; writing the scan group/theirs.pzs failed: group/theirs.pzs may not be' complaint
  [[ $(cat group/theirs.pzs) == "the owner's" && $(stat -c %u group/theirs.pzs) == 65534 ]]
fi

# A loop of links is refused as the kernel refuses it.
ln -s loop2.pzs loop1.pzs
ln -s loop1.pzs loop2.pzs
fails 1 quillora-import line.xyz loop1.pzs
grep -qF 'loop1.pzs leads through a loop of links, or through more than 40: Too many levels of symbolic links' \
  quillora/quillora.log
[[ -L loop1.pzs && -L loop2.pzs ]]

# A view state's record holds a status for every region, and past their budget the records are refused.
{
  printf "<?xml version='1.0' encoding='UTF-8'?>\n<Kestrava Version='1.0'><Nodes/><PointCloudSegmentList><RegionManager>"
  printf '<RegionArray>'
  for i in $(seq 0 999); do printf "<Layer Id='r%d' Index='%d'/>" "$i" "$((i + 1))"; done
  printf '</RegionArray></RegionManager></PointCloudSegmentList><ViewStates>'
  for i in $(seq 0 299); do printf "<ViewState><Regions><Status ID='r%d' Visible='0'/></Regions></ViewState>" "$i"; done
  printf '</ViewStates></Kestrava>'
} >project.xml
zip -q views.pzp project.xml
quillora-inspect views.pzp >out
grep -q 'hides region r0$' out
grep -q 'view state 299: its record is refused; the log says why' out
[[ $(grep -c 'giving the record of view state .* of .*views.pzp failed: .* 256 MiB' quillora/quillora.log) == 1 ]]

quillora-make-demo site 2000
quillora-inspect site/hall.pzp >out
west='{1C9E4B27-3F80-4D6A-A5B2-0E7D93F4C658}' middle='{5D0B7E41-9C26-4F3A-B8E5-21A6C4D9F702}'
east='{A83F12C6-7E54-4B91-9D0A-6C2E5F8B3D14}'
for line in 'Scans: 3, with 6000 points' "West station, id $west" "Red crate, .*hidden, in $west|$middle|$east|" \
  'Clips: 1' "hides scan $west" \
  'Blue crate, .* 2 attachment points' 'Preview: [0-9]* bytes'; do
  grep -q "$line" out
done

# A project that another user may not read, and one opened where the temporary folder is full, are told as such.
if [[ $(id -u) == 0 ]]; then
  mkdir -m 777 reader
  cp site/hall.pzp reader/private.pzp
  chmod 600 reader/private.pzp
  setpriv --reuid=65533 --regid=65534 --clear-groups env TMPDIR="$work/reader" XDG_STATE_HOME="$work/reader" \
    quillora-inspect reader/private.pzp 2>complaint >/dev/null && false
  grep -qF "reader/private.pzp: $neither; opening $work/reader/private.pzp failed: it may not be read" complaint
  mkdir full
  if mount -t tmpfs -o size=64k tmpfs full 2>/dev/null; then
    trap 'umount "$work/full"; rm -rf "$work"' EXIT
    head -c 1M /dev/zero >full/filling || true
    TMPDIR=$work/full XDG_RUNTIME_DIR=$work/full fails 1 quillora-inspect site/hall.pzp
    grep -qF "site/hall.pzp: $neither; opening $work/site/hall.pzp failed: its entry 'project.xml' cannot be written" \
      complaint
    grep -qF 'No space left on device' complaint
    umount full
    trap 'rm -rf "$work"' EXIT
  fi
  setpriv --reuid=65533 --regid=65534 --clear-groups quillora-make-demo "$work/site/demo" 10 2>complaint && false
  grep -qF "$work/site/demo: cannot hold the site: Permission denied" complaint
fi

# A project that is still being copied into place opens from its backup, and the copy is never restored over.
cp site/hall.pzp "site/hall Support/hall.pzp.bk1"
cp site/hall.pzp whole.pzp
head -c $(($(stat -c %s whole.pzp) / 2)) whole.pzp >site/hall.pzp
cp site/hall.pzp cut.pzp
quillora-inspect site/hall.pzp >out
grep -q 'Scans: 3, with 6000 points' out
cmp site/hall.pzp cut.pzp
grep -q "opened $work/site/hall.pzp from its backup .*still being written" quillora/quillora.log

# A damaged one that was written a moment ago may still be being written, and is left as it is. One that has not
# changed for a while is restored, and kept beside it.
echo damaged >site/hall.pzp
quillora-inspect site/hall.pzp >out
[[ $(cat site/hall.pzp) == damaged ]]
grep -q "opened $work/site/hall.pzp from its backup .*may still be being written" quillora/quillora.log
touch -m -d '1 hour ago' site/hall.pzp
quillora-inspect site/hall.pzp >out
cmp site/hall.pzp whole.pzp
[[ $(cat site/hall.pzp.damaged-*) == damaged ]]
grep -q "Restored $work/site/hall.pzp from .*kept as $work/site/hall.pzp.damaged-" quillora/quillora.log
