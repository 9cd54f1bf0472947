#!/usr/bin/env bash
# Bundles beside the game's play-through with no code compiled at run time,
# read through the runtime's own log of its images as compiled-only.sh reads
# it: the scripted call lines of every result kind on the sample, against
# the same lines with --jit and their known results; the GUI checks' OnGUI
# bundles (controls, layout and a window), against --jit; and the bundle
# the getting-started guide makes, built by the guide's own commands and
# played with its tap on the OnGUI button.
#
#   compiled-only-bundles.sh PLAYER SAMPLE-BUNDLE CALLS GUI-CHECKS GUI-INPUTS BUILD-ROOT GUIDE
set -uo pipefail
player=$1 sample=$2 calls=$3 gui=$4 gui_inputs=$5 build_root=$6 guide=$7
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-compiled-only-bundles-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

source "$(dirname "$0")/compiled-only-log.sh"

# What NAME.log shows of the call lines: their results and refusals.
call_lines() {
  grep -E "^call |line skipped" "$work/$1.log"
}

run calls --bundle "$sample" --input "$calls" --frames 6
[ "$status" = 0 ] || fail "the call lines exited $status"
compiled_only calls
run calls-jit --bundle "$sample" --input "$calls" --frames 6 --jit
[ "$status" = 0 ] || fail "the call lines with --jit exited $status"
diff <(call_lines calls) <(call_lines calls-jit) >"$work/calls.diff" ||
  fail "the call lines differ from --jit: $(head -4 "$work/calls.diff")"
cat >"$work/calls.expected" <<'EOF'
call Random::get_seed -> 42
call Mathf::IsPowerOfTwo -> true
call Mathf::ClosestPowerOfTwo -> 64
call Mathf::GammaToLinearSpace -> 0.214041
call iPhone::get_generation -> 3
call Caching::get_spaceOccupied -> 0
call LayerMask::LayerToName -> "Default"
call QualitySettings::get_names -> ["Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"]
call Screen::get_resolutions -> []
call ADBannerView::GetSizeFromSizeIdentifier -> (0,0)
call Vector3::INTERNAL_CALL_Slerp -> (0.707107,0.707107,0)
call Quaternion::INTERNAL_CALL_AngleAxis -> (0,0.707107,0,0.707107)
call Quaternion::INTERNAL_CALL_Internal_ToEulerRad -> (-0,1.5708,0)
call TouchScreenKeyboard::get_area -> (0,0,0,0)
call Screen::get_currentResolution -> (480,320,60,0)
call Matrix4x4::INTERNAL_CALL_TRS -> (2,0,0,0,0,2,0,0,0,0,2,0,1,2,3,1)
call iPhoneInput::get_lastLocation -> (0,0,0,0,0,0)
call GameObject::CreatePrimitive -> @1
call Object::get_name -> "Cube"
call GameObject::get_renderer -> @2
call Renderer::get_bounds -> ((0,0,0),(0.5,0.5,0.5))
call Renderer::get_sharedMaterial -> @3
call Material::GetColor -> (1,1,1,1)
call Camera::get_allCameras -> [@4]
call Camera::INTERNAL_CALL_ScreenPointToRay -> ((-2.5,2.5,-9.70001),(0,0,1))
call Camera::get_layerCullDistances -> [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]
call ADBannerView::InitWrapper -> @5
call ADBannerView::INTERNAL_get_position -> (0,0)
call ADBannerView::get_error -> null
call ADBannerView::get_requiredSizeIdentifiers -> []
call LocalNotification::InitWrapper -> @6
call LocalNotification::GetFireDate -> 1234567890.25
EOF
diff "$work/calls.expected" <(call_lines calls) >"$work/calls-expected.diff" ||
  fail "the call lines' results: $(head -4 "$work/calls-expected.diff")"

# The GUI checks: each OnGUI script's own lines, as with --jit.
gui_lines() {
  grep -E "^GUI(Controls|Layout): " "$work/$1.log"
}
for bundle in GUIControls GUILayout; do
  run "$bundle" --bundle "$gui/$bundle" --input "$gui_inputs/$bundle.input" --frames 24
  [ "$status" = 0 ] || fail "$bundle exited $status"
  compiled_only "$bundle"
  grep -q "AOT: image '.*OrrexChecks.dll.so' found" "$work/$bundle.log" || fail "$bundle: the checks' image was not used"
  run "$bundle-jit" --bundle "$gui/$bundle" --input "$gui_inputs/$bundle.input" --frames 24 --jit
  [ "$status" = 0 ] || fail "$bundle with --jit exited $status"
  [ -n "$(gui_lines "$bundle")" ] || fail "$bundle: its OnGUI logged nothing"
  diff <(gui_lines "$bundle") <(gui_lines "$bundle-jit") >"$work/$bundle.diff" ||
    fail "$bundle differs from --jit: $(head -4 "$work/$bundle.diff")"
done

# The guide's bundle, made by its shell blocks as a reader runs them (as
# GettingStartedGuide does), in a clone whose build is this one.
mkdir -p "$work/clone" "$work/guide" "$work/guide-home"
ln -s "$build_root" "$work/clone/build"
awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0; next } inside' "$guide" >"$work/guide.sh"
(cd "$work/guide" && ORREX="$work/clone" HOME="$work/guide-home" XDG_DATA_HOME="$work/guide-home" \
  bash -euo pipefail "$work/guide.sh" >"$work/guide.log" 2>&1 </dev/null) ||
  fail "the guide's commands failed: $(tail -3 "$work/guide.log")"
bundle=$(dirname "$(find "$work/guide" -name tap.txt -print -quit)")
if [ -d "$bundle/Data" ]; then
  run boxdrop --bundle "$bundle" --frames 90 --frame-time 0.0333333 --input "$bundle/tap.txt"
  [ "$status" = 0 ] || fail "the guide's bundle exited $status"
  compiled_only boxdrop
  grep -q "^BoxDrop: the button dropped box 10$" "$work/boxdrop.log" || fail "the guide's OnGUI button did not drop its box"
  grep -q "AOT: image '.*BoxDrop.dll.so' found" "$work/boxdrop.log" || fail "the guide's image was not used"
  ! grep -q "compiled at run time" "$work/boxdrop.log" || fail "the guide's bundle was compiled at run time"
else
  fail "the guide made no bundle with its tap.txt"
fi

[ "$failed" = 0 ] && echo "compiled only: the call lines, the GUI checks and the guide's bundle as expected"
exit $failed
