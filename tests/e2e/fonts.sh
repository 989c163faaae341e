#!/usr/bin/env bash
# The game draws every text in its own font on every machine: the real game on Xvfb (the xcb
# platform, as players run it), played to the win under the machine's own fontconfig and under
# private ones that offer DejaVu alone, Liberation alone or no font at all, each with Debian's own
# rendering rules. The intro, every popup and every box must be the same picture, pixel for pixel
# and size for size, under each; and no font file may be mapped or open in the game at any of
# those moments, since every text is drawn from the font the game carries. A user's own rendering
# preference (antialiasing turned off in their fontconfig) still applies: it changes the pixels of
# the texts, not the size of any window.
#
# First the font itself: tst_font's drawsAsDejaVu on xcb, where the machine's hinting applies, shows
# that it draws as the installed DejaVu Sans it is made from.
#
#   fonts.sh DORERUDA XFRAME TST_FONT DEJAVU_DIR LIBERATION_DIR
game=$1 xframe=$2 tst_font=$3 dejavu=$4 liberation=$5
what="fonts"
source "$(dirname "$0")/desktop-lib.sh"

[[ -e $dejavu/DejaVuSans.ttf && -e $liberation/LiberationSans-Regular.ttf ]] ||
    fail "no DejaVu Sans in $dejavu or no Liberation Sans in $liberation"

# Each case: its name | what it is | the one font folder of a private fontconfig ("-": none, empty:
# the machine's own configuration) | what the user's fontconfig turns off ("" for nothing).
cases=(
    "system|the machine's own fontconfig, which has DejaVu||"
    "dejavu|DejaVu alone|$dejavu|"
    "liberation|Liberation alone|$liberation|"
    "none|no font at all|-|"
    "no-antialias|the machine's own fontconfig, antialiasing turned off by the user||antialias"
)

# The game's font files, mapped or open: what FreeType would have opened to draw from them.
font_files() {
    {
        awk '{ print $6 }' "/proc/$game_pid/maps"
        find "/proc/$game_pid/fd" -type l -exec readlink {} +
    } 2>/dev/null | grep -E '\.(ttf|otf|ttc|otc|pfa|pfb|pcf|pcf\.gz|bdf|woff2?)$|^/usr/share/fonts/' | sort -u || true
}
no_font_file() {
    local files
    files=$(font_files)
    [[ -z $files ]] || fail "under $case, at $1, the game has font files mapped or open: $(paste -sd' ' <<<"$files")"
}

# The window's pixels into a file once it shows a picture (its antialiased texts give it many
# colours; without antialiasing a popup has few, and only its size is compared) and two readings
# agree.
settled() {
    { [[ -n $off ]] || "$xframe" painted "$1" - >/dev/null; } && "$xframe" save "$1" "$2" &&
        "$xframe" save "$1" "$2.again" && cmp -s "$2" "$2.again"
}
keep() {
    local id=$1 name
    name=$(tr -c 'a-zA-Z0-9\n' - <<<"$2")
    retry settled "$id" "$pictures/$name" || fail "under $case, $2 never showed a settled picture"
    rm -f "$pictures/$name.again"
    echo "$name" >>"$pictures/list"
    no_font_file "$2"
}
keep_popup() { keep "$1" "the popup of $2 (choosing $3)"; }
keep_box() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    wait_focus "$1"
    shown_boxes=$((shown_boxes + 1))
    keep "$1" "box $shown_boxes, $2"
}

# differ A B: "size WxH, not wxh" when the two saved pictures differ in size, else how many of
# their pixels differ.
differ() {
    awk 'NR == FNR { n = split($0, a); next }
        { m = split($0, b)
          if (b[1] != a[1] || b[2] != a[2]) { printf "size %sx%s, not %sx%s\n", b[1], b[2], a[1], a[2]; exit }
          d = 0; for (i = 3; i <= m; i++) d += a[i] != b[i]; print d }' "$1" "$2"
}

start_xvfb
mkdir "$work/home"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
    "$tst_font" drawsAsDejaVu >"$work/tst_font.log" 2>&1 || fail "the game's font does not draw as DejaVu Sans"

on_popup=keep_popup on_box=keep_box
for row in "${cases[@]}"; do
    IFS='|' read -r case description folder off <<<"$row"
    pictures=$work/$case
    home=$work/home-$case
    mkdir -p "$pictures" "$home/.config/fontconfig"
    wrapper=(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache")
    if [[ -n $folder ]]; then
        {
            echo '<?xml version="1.0"?>'
            echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
            echo '<fontconfig>'
            [[ $folder != - ]] && echo "  <dir>$folder</dir>"
            echo "  <cachedir>$work/cache-$case</cachedir>"
            echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
            echo '</fontconfig>'
        } >"$work/fonts-$case.conf"
        wrapper+=(FONTCONFIG_FILE="$work/fonts-$case.conf")
    fi
    if [[ -n $off ]]; then
        cat >"$home/.config/fontconfig/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font"><edit name="$off" mode="assign"><bool>false</bool></edit></match>
</fontconfig>
EOF
    fi
    what="fonts, $description"
    shown_boxes=0
    start_game
    open_intro
    keep "$intro" "the intro"
    hand_over click
    focus_scene press
    walk
    end_of_game
done

# Every picture the same as under the machine's own fontconfig; with the user's preference, the
# same sizes, and the texts drawn otherwise.
what="fonts"
mapfile -t names <"$work/system/list"
for row in "${cases[@]:1}"; do
    IFS='|' read -r case description folder off <<<"$row"
    cmp -s "$work/system/list" "$work/$case/list" ||
        fail "under $description the game showed other pictures: $(paste -sd, "$work/$case/list")"
    differing=0
    for name in "${names[@]}"; do
        d=$(differ "$work/system/$name" "$work/$case/$name")
        if [[ $d == size* ]]; then
            complain "under $description, $name has another $d"
        elif [[ -z $off && $d -ne 0 ]]; then
            complain "under $description, $d pixels of $name differ"
        fi
        [[ $d != 0 ]] && differing=$((differing + 1))
    done
    if [[ -n $off ]]; then
        ((differing > 0)) || complain "the user's fontconfig turning $off off changed no picture"
        echo "$description: $differing of ${#names[@]} pictures drawn otherwise, every one the same size"
    elif ((differing == 0)); then
        echo "$description: the same ${#names[@]} pictures"
    fi
done
((failures == 0)) && echo "PASS: the intro, every popup and box the same under every font set, no font file mapped or open"
finish
