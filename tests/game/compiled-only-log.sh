# Sourced by the compiled-only scripts: the player run over the runtime's own
# log of its images, and the check of that log. Needs $player and $work.

# run NAME ARGS...: the player on a documents folder of its own, with the
# runtime's log of what it finds in its images; NAME.log, status in $status.
run() {
  local name=$1
  shift
  XDG_DATA_HOME="$work/$name-home" MONO_LOG_LEVEL=debug MONO_LOG_MASK=aot \
    "$player" "$@" >"$work/$name.log" 2>&1 </dev/null
  status=$?
}

# compiled_only NAME: the first line of NAME.log that shows code the images
# lack. The runtime looks up the two generic-sharing trampolines at start-up
# whether or not a method needs them; only its LLVM builds have them.
compiled_only() {
  local line
  line=$(grep -E "Attempting to JIT compile|ExecutionEngineException|AOT NOT FOUND" "$work/$1.log" |
         grep -v -m1 -E "^Mono: AOT NOT FOUND: \(wrapper other\) object:gsharedvt_(in|out) \(\)\.$")
  [ -z "$line" ] || fail "$1: $line"
}
