# Starts a virtual X server for the tests: `start_xvfb WxHxD`, then
# $xvfb_pid is its process and $xvfb_display its ":N". Xvfb picks a free
# display itself and says which once it listens; VORLAN_TEST_DISPLAYS=FIRST-LAST
# keeps it to that range on a shared machine, each number tried in turn.
start_xvfb() {
  local screen=$1 number_file candidates=("") first last number
  if [[ "${VORLAN_TEST_DISPLAYS:-}" =~ ^([0-9]+)-([0-9]+)$ ]]; then
    first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
    candidates=()
    for ((number = first; number <= last; ++number)); do candidates+=(":$number"); done
  fi
  number_file=$(mktemp)
  for candidate in "${candidates[@]}"; do
    # shellcheck disable=SC2086  # no candidate is an empty word of its own
    Xvfb $candidate -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 200); do
      [[ -s "$number_file" ]] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [[ -s "$number_file" ]]; then
      xvfb_display=":$(head -n1 "$number_file")"
      rm -f "$number_file"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
  done
  rm -f "$number_file"
  return 1
}
