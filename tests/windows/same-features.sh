#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Linux build's sorvane-batch and the Windows build's sorvane-batch.exe under Wine on the
# same folders, one for each way a folder is shaped beyond its names, and compares their presets
# byte for byte and what they say (the paths in it read as Linux's): the choices Sorvane Map keeps
# (a layer, a pan, a start and a sample left out, in a file with Notepad's line ends), a drum kit
# of numbered layers rising in loudness and hats that choke, a note's numbered layers told by
# their loudness as well, a sample after some silence, loops
# found and mended, and a Hydrogen kit and an SFZ instrument imported, whose files' names differ
# in case and separators from the files themselves, as an archive too; a SoundFont imported, whole
# and one preset of it; and a preset checked.
# Usage: same-features.sh <Linux sorvane-batch> <Linux tone writer> <Wine prefix> <sorvane-batch.exe>
set -euo pipefail

linuxTool=$1
toneWriter=$2
prefix=$3
windowsTool=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

for tool in "$linuxTool" "$toneWriter"; do
    if [ ! -x "$tool" ]; then
        echo "same-features: the Linux build's $tool is missing; scripts/windows.sh builds it" >&2
        exit 77
    fi
done

scriptName=same-features
# shellcheck source=tests/helpers.sh
. "$here/../helpers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tones() { "$toneWriter" "$@" || fail "the tones could not be written"; }
windowsPath() { "$here/wine.sh" "$prefix" winepath.exe -w "$1" 2> /dev/null | tr -d '\r'; }

# both <case> <preset or -> <option...> <folder or file>: both builds run on the last argument with
# the options before it, and give the same exit status and say the same things, the Windows
# build's paths read as the Linux build's. With a preset, the one the Linux build wrote is moved
# aside for the Windows build's to be compared with; betweenRuns, where defined, runs then.
both() {
    local what=$1 preset=$2
    shift 2
    local options=("${@:1:$#-1}") source=${!#} linuxStatus=0 windowsStatus=0
    [ "$preset" = - ] || rm -f "$preset"
    "$linuxTool" "${options[@]}" "$source" > "$work/linux.out" 2> "$work/linux.err" || linuxStatus=$?
    if [ "$preset" != - ]; then
        [ -f "$preset" ] || fail "$what: the Linux build wrote no preset (status $linuxStatus): $(cat "$work/linux.err")"
        mv "$preset" "$work/linux.dspreset"
    fi
    # What the Linux run made that the Windows run must make again.
    if declare -F betweenRuns > /dev/null; then betweenRuns; fi
    "$here/wine.sh" "$prefix" "$windowsTool" "${options[@]}" "$(windowsPath "$source")" > "$work/windows.out" 2> "$work/windows.err" ||
        windowsStatus=$?
    [ "$windowsStatus" = "$linuxStatus" ] ||
        fail "$what: the Windows build's status is $windowsStatus, the Linux build's $linuxStatus: $(cat "$work/windows.err")"
    for stream in out err; do
        # Wine's Z: drive is the Linux root: Z:\tmp\x\a.wav is /tmp/x/a.wav.
        tr -d '\r' < "$work/windows.$stream" | sed -e 's|^Z:\\|/|' -e 's|\([ (]\)Z:\\|\1/|g' -e 's|\\|/|g' > "$work/windows.$stream.read"
        diff "$work/linux.$stream" "$work/windows.$stream.read" ||
            fail "$what: the Windows build said other things than the Linux build on standard $stream"
    done
}

# same <case> <preset> <expected part> <option...> <folder or file>: as both, and the two presets
# the same bytes; the Linux one must hold the expected part, so that two builds agreeing on
# nothing is no pass.
same() {
    local what=$1 preset=$2 part=$3
    shift 3
    both "$what" "$preset" "$@"
    grep -qF -- "$part" "$work/linux.dspreset" || fail "$what: the Linux preset lacks $part: $(cat "$work/linux.dspreset")"
    [ -f "$preset" ] || fail "$what: the Windows build wrote no preset: $(cat "$work/windows.err")"
    if ! cmp "$work/linux.dspreset" "$preset"; then
        diff <(tr -d '\r' < "$work/linux.dspreset") <(tr -d '\r' < "$preset") >&2 || true
        fail "$what: the Windows build wrote other bytes than the Linux build"
    fi
    log "$what: both builds wrote the same $(stat -c %s "$preset") bytes and said the same $(wc -l < "$work/linux.err") lines"
}

# Choices kept beside the preset: a layer, a pan, a start and a sample left out, with CR LF line
# ends, and one for a name that differs from its sample's in case, dropped by Windows as by Linux;
# neither build writes the file.
pads="$work/Pads $(printf '\xc3\xa9')"
mkdir "$pads"
tones "$pads/Pad C4.wav" 60 "$pads/Pad C4 soft.wav" 60 "$pads/Pad E4.wav" 64 "$pads/Pad G4.wav" 67 "$pads/Pad C5.wav" 72
printf 'Sorvane choices 1\r\nmode names\r\n\r\nsample "Pad C4 soft.wav"\r\n  layer 1\r\n\r\nsample "Pad C4.wav"\r\n  layer 2\r\n\r\nsample "Pad E4.wav"\r\n  pan -40\r\n  start 1200\r\n\r\nsample "Pad G4.wav"\r\n  left-out\r\n\r\nsample "pad c5.WAV"\r\n  pan 20\r\n' \
    > "$pads/Pads $(printf '\xc3\xa9').sorvane"
cp "$pads/Pads $(printf '\xc3\xa9').sorvane" "$work/choices"
same "the choices kept" "$pads/$(basename "$pads").dspreset" 'path= "Pad E4.wav" start= "1200" pan= "-40"' "$pads"
grep -q "Pad G4" "$pads/$(basename "$pads").dspreset" && fail "the sample left out is in the preset"
grep -q 'pad c5.WAV: a choice kept for a sample no longer in the folder, dropped' "$work/linux.err" ||
    fail "a choice for a name in another case than its sample's is not dropped: $(cat "$work/linux.err")"
cmp -s "$work/choices" "$pads/Pads $(printf '\xc3\xa9').sorvane" || fail "the choices file was changed"
same "the choices left out" "$pads/$(basename "$pads").dspreset" 'path= "Pad G4.wav"' --no-choices --map=names --leave-out-problems "$pads"

# A kit: snares numbered as layers rising in loudness, claps as takes at one loudness, a kick and
# hats that choke; as drums and as auto maps it.
kit="$work/Kit $(printf '\xc3\xa9')"
mkdir "$kit"
tones "$kit/SN_01.wav" hit,level=0.05,seed=7 "$kit/SN_02.wav" hit,level=0.1,seed=7 "$kit/SN_03.wav" hit,level=0.2,seed=7 \
    "$kit/SN_04.wav" hit,level=0.4,seed=7 "$kit/Clap_01.wav" hit,level=0.2,seed=4 "$kit/Clap_02.wav" hit,level=0.2,seed=5 \
    "$kit/Kick.wav" hit "$kit/HH Closed.wav" hit,seconds=0.2,decay=0.05,seed=2 "$kit/HH Open.wav" hit,seconds=1.5,decay=2,seed=3
for mode in drums auto; do
    same "a kit with --map=$mode" "$kit/$(basename "$kit").dspreset" 'silencedByTags= "closed-hat"' --map=$mode "$kit"
done
both "a kit under --dry-run" - --map=drums --dry-run "$kit"
grep -q "velocity layers on D2 (38), softest first, as their loudness follows their numbers" "$work/linux.err" ||
    fail "the dry run does not say the snares are layers: $(cat "$work/linux.err")"
log "a kit under --dry-run: both builds said the same, the loudness of each layer too"

# A note's samples numbered as layers rising in loudness, another's as takes at one loudness, by
# names without the pitch check, which reads them for their loudness alone.
bells="$work/Bells $(printf '\xc3\xa9')"
mkdir "$bells"
tones "$bells/Bell C4 1.wav" hit,level=0.05,seed=7 "$bells/Bell C4 2.wav" hit,level=0.1,seed=7 \
    "$bells/Bell C4 3.wav" hit,level=0.2,seed=7 "$bells/Bell G4 1.wav" hit,level=0.2,seed=4 "$bells/Bell G4 2.wav" hit,level=0.2,seed=5
same "a note's numbered layers" "$bells/$(basename "$bells").dspreset" 'loVel= "85" hiVel= "127" rootNote= "60" path= "Bell C4 3.wav"' \
    --map=names --no-pitch-check "$bells"
both "a note's numbered layers under --dry-run" - --map=names --no-pitch-check --dry-run "$bells"
grep -q "velocity layers on C4 (60), softest first, as their loudness follows their numbers" "$work/linux.err" ||
    fail "the dry run does not say the bells are layers: $(cat "$work/linux.err")"

# A note after 300 ms of silence plays from just before its sound; --no-trim from its first frame.
late="$work/Late $(printf '\xc3\xa9')"
mkdir "$late"
tones "$late/Late C4.wav" 60,silence=0.3 "$late/Late G4.wav" 67
same "a sample after some silence" "$late/$(basename "$late").dspreset" 'path= "Late C4.wav" start= "' --map=names "$late"
same "a sample after some silence, --no-trim" "$late/$(basename "$late").dspreset" 'path= "Late C4.wav"' --no-trim --map=names "$late"

# A sustained pad without a loop and a pluck, under --find-loops; a flute whose loop ends a frame
# past a whole number of periods (441 Hz: 100 frames) and a breath of noise that no seam suits,
# under --mend-loops, which crossfades the breath.
loops="$work/Loops $(printf '\xc3\xa9')"
mkdir "$loops"
tones "$loops/Pad A3.wav" 57,seconds=2,vibrato=10,decay=60 "$loops/Pluck D4.wav" 62,decay=1
same "loops found" "$loops/$(basename "$loops").dspreset" 'loopEnabled= "true"' --map=names --find-loops "$loops"
rm "$loops"/*.wav
tones "$loops/Flute.wav" 69.0393@69,seconds=1.5,loop=10000-30000 "$loops/Breath.wav" hit@81,seconds=1.5,decay=0,loop=20000-50000
same "loops that click, named" "$loops/$(basename "$loops").dspreset" 'loopEnd= "30000"' --map=files "$loops"
grep -q "Flute.wav: its loop clicks where it wraps" "$work/linux.err" || fail "the flute's loop is not named: $(cat "$work/linux.err")"
same "loops mended" "$loops/$(basename "$loops").dspreset" 'loopCrossfade= "' --map=files --mend-loops "$loops"

# A Hydrogen kit whose file names a sample in another case than its own, and an SFZ instrument
# whose default path is written with backslashes in another case than its folder's.
hydrogen="$work/Test Kit $(printf '\xc3\xa9')"
mkdir "$hydrogen"
tones "$hydrogen/kick soft.wav" 40,seconds=1 "$hydrogen/kick hard.wav" 52,seconds=1 "$hydrogen/hat.wav" 80,seconds=1 \
    "$hydrogen/zap1.wav" 60,seconds=1 "$hydrogen/zap2.wav" 62,seconds=1
cat > "$hydrogen/drumkit.xml" <<'KIT'
<?xml version="1.0" encoding="UTF-8"?>
<drumkit_info xmlns="http://www.hydrogen-music.org/drumkit">
 <name>Test Kit</name>
 <instrumentList>
  <instrument>
   <id>0</id><name>Kick</name><volume>1</volume><gain>1</gain>
   <instrumentComponent>
    <component_id>0</component_id><gain>0.5</gain>
    <layer><filename>kick soft.wav</filename><min>0</min><max>0.5</max><gain>2</gain><pitch>0</pitch></layer>
    <layer><filename>Kick Hard.WAV</filename><min>0.4</min><max>1</max><gain>0.7</gain><pitch>1.5</pitch></layer>
   </instrumentComponent>
  </instrument>
  <instrument>
   <id>1</id><name>Closed HiHat</name><volume>0.5</volume><pan_L>1</pan_L><pan_R>0.3</pan_R><muteGroup>0</muteGroup>
   <layer><filename>hat.wav</filename><min>0</min><max>1</max><gain>1</gain><pitch>0</pitch></layer>
  </instrument>
  <instrument>
   <id>2</id><name>Open HiHat</name><muteGroup>0</muteGroup><filterActive>true</filterActive><filterCutoff>0.5</filterCutoff><filterResonance>0.3</filterResonance><randomPitchFactor>0.2</randomPitchFactor>
   <layer><filename>hat.wav</filename><min>0</min><max>1</max><gain>1</gain><pitch>-2.33</pitch></layer>
  </instrument>
  <instrument>
   <id>3</id><name>Zap &amp; Co</name><midiOutNote>70</midiOutNote><sampleSelectionAlgo>ROUND_ROBIN</sampleSelectionAlgo>
   <layer><filename>zap1.wav</filename><min>0</min><max>1</max></layer>
   <layer><filename>zap2.wav</filename><min>0</min><max>1</max></layer>
  </instrument>
 </instrumentList>
</drumkit_info>
KIT
same "a Hydrogen kit imported" "$hydrogen/$(basename "$hydrogen").dspreset" 'path= "kick hard.wav" tuning= "1.50"' --import "$hydrogen"
grep -q 'type= "lowpass"' "$work/linux.dspreset" || fail "the kit's filter was not carried over"
grep -q "not carried over: randomPitchFactor" "$work/linux.err" || fail "the kit's random pitch is not named: $(cat "$work/linux.err")"

# The same kit packed as a .h2drumkit archive, unpacked beside itself by each build in turn; and
# an archive with an entry that climbs out of its folder, refused by both.
archives="$work/Archives"
mkdir "$archives"
tar -czf "$archives/kit.h2drumkit" -C "$work" --exclude='*.dspreset' "$(basename "$hydrogen")"
unpacked="$archives/$(basename "$hydrogen")"
betweenRuns() { rm -rf "$unpacked"; }
same "a Hydrogen archive imported" "$unpacked/$(basename "$hydrogen").dspreset" 'path= "kick hard.wav" tuning= "1.50"' --import "$archives/kit.h2drumkit"
unset -f betweenRuns
grep -q "unpacked from" "$work/linux.out" || fail "the Linux build does not say it unpacked the archive: $(cat "$work/linux.out")"
printf 'RIFF' > "$work/evil.wav"
tar -czf "$archives/evil.h2drumkit" -P -C "$work" --transform 's|^evil|../evil|' evil.wav
before=$(find "$work" | sort)
both "an archive that climbs out of its folder" - --import "$archives/evil.h2drumkit"
grep -q "cannot unpack the archive: ../evil.wav: outside the archive's folder" "$work/linux.err" ||
    fail "the Linux build does not refuse the archive that climbs: $(cat "$work/linux.err")"
[ "$(find "$work" | sort)" = "$before" ] || fail "a refused archive left something behind: $(find "$archives")"
log "an archive that climbs out of its folder: both builds refused it in the same words"

lead="$work/Lead $(printf '\xc3\xa9')"
mkdir -p "$lead/Samples" "$lead/Programs"
tones "$lead/Samples/Tone A4.wav" 69,seconds=1 "$lead/Samples/Tone C5.wav" 72,seconds=1
printf '<control> default_path=..\\samples\\\r\n<global> ampeg_release=0.25\r\n<region> sample=tone a4.wav lokey=60 hikey=70 pitch_keycenter=a4 tune=-20\r\n<region> sample=Tone A4.wav key=81 transpose=-12 volume=-6 amplitude=50 pan=33.3\r\n<region> sample=TONE C5.WAV key=90 end=22049 fil_veltrack=10\r\n' \
    > "$lead/Programs/lead.sfz"
same "an SFZ instrument imported" "$lead/lead.dspreset" 'path= "Samples/Tone A4.wav" tuning= "-0.20"' --import "$lead/Programs/lead.sfz"

# --check on a preset that names a sample in another case than its folder and its file have, which
# Windows plays and Linux does not: both builds name it, in the same words.
sed -e 's|path= "Samples/Tone A4.wav" tuning= "-0.20"|path= "samples/tone a4.WAV" tuning= "-0.20" loopEnd= "99999"|' "$lead/lead.dspreset" > "$lead/cased.dspreset"
both "a preset checked" - --check "$lead/cased.dspreset"
grep -qF 'sample 1 (samples/tone a4.WAV): no such file; Samples/Tone A4.wav differs only in case, which Windows finds and Linux does not' "$work/linux.err" ||
    fail "the Linux build does not name the sample's case: $(cat "$work/linux.err")"
log "a preset checked: both builds named the sample's case in the same words"

# A SoundFont laid out by the tests' own writer (tests/TinySoundFont.h): a sample whose loop ends
# on its last frame and a linked stereo pair, 24 bits with its sm24 chunk; imported whole, one
# preset chosen with --preset and a preset the font lacks. Every file either build writes, the
# presets and the samples, is the same bytes.
fonts="$work/Fonts $(printf '\xc3\xa9')"
mkdir "$fonts"
tones "$fonts/Tiny.sf2" tiny-font-24 "$fonts/Pair.sf2" tiny-font

# sameFont <case> <folder written> <file in it> <expected part> <option...> <font>: as both, and
# the two folders the builds write the same files and bytes.
sameFont() {
    local what=$1 part=$4 file=$3
    fontFolder=$2
    shift 4
    rm -rf "$fontFolder" "$work/linux-font"
    betweenRuns() {
        [ -d "$fontFolder" ] || fail "$what: the Linux build wrote no folder: $(cat "$work/linux.err")"
        mv "$fontFolder" "$work/linux-font"
    }
    both "$what" - "$@"
    unset -f betweenRuns
    grep -qF -- "$part" "$work/linux-font/$file" || fail "$what: the Linux build's $file lacks $part"
    [ -d "$fontFolder" ] || fail "$what: the Windows build wrote no folder: $(cat "$work/windows.err")"
    diff -r "$work/linux-font" "$fontFolder" >&2 || fail "$what: the Windows build wrote other files or bytes than the Linux build"
    log "$what: both builds wrote the same $(find "$fontFolder" -type f | wc -l) files, $(du -sb "$fontFolder" | cut -f1) bytes, and said the same"
}

sameFont "a SoundFont imported" "$fonts/Tiny" "000-001 Tiny Pair.dspreset" 'path= "Samples/Pair R.wav" loopStart= "300" loopEnd= "1299"' \
    --import "$fonts/Tiny.sf2"
[ "$(od -An -tu2 -j34 -N2 "$fonts/Tiny/Samples/Pair L.wav" | tr -d ' ')" = 24 ] || fail "the font's sm24 did not give 24-bit samples"
sameFont "a SoundFont's preset chosen" "$fonts/Pair" "000-001 Tiny Pair.dspreset" 'path= "Samples/Pair L.wav" loopStart= "200" loopEnd= "1199"' \
    --import --preset=0:1 "$fonts/Pair.sf2"
[ ! -e "$fonts/Pair/000-000 Tiny Sine.dspreset" ] || fail "--preset=0:1 wrote the preset it did not choose"
[ "$(ls "$fonts/Pair/Samples")" = "$(printf 'Pair L.wav\nPair R.wav')" ] || fail "--preset=0:1 wrote other samples than the pair's: $(ls "$fonts/Pair/Samples")"
both "a SoundFont's preset it lacks" - --import --preset=0:5 "$fonts/Pair.sf2"
grep -qF "no preset 0:5" "$work/linux.err" || fail "the Linux build does not name the preset the font lacks: $(cat "$work/linux.err")"
log "a SoundFont's preset it lacks: both builds named it in the same words"
