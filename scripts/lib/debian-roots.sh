# Minimal Debian roots for the checks that run the project as a fresh
# machine has it (check-fresh-debian, check-architectures); sourced, not run.
# Needs root: debootstrap, chroot and bind mounts.

# The Debian mirror this machine's own apt uses: deb822 sources or one-line
# ones, whichever of the files there are.
debian_mirror() {
  local deb822 one_line mirror=
  shopt -s nullglob
  deb822=(/etc/apt/sources.list.d/*.sources)
  one_line=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  shopt -u nullglob
  ((${#deb822[@]})) && mirror=$(awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}' "${deb822[@]}")
  [[ -n "$mirror" ]] || mirror=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; ++i) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' \
                                   "${one_line[@]}" 2>/dev/null || true)
  echo "${mirror:-http://deb.debian.org/debian}"
}

# Nothing of this machine may still be mounted in a root about to go.
unmount_below() { awk -v root="$1/" 'index($2, root) == 1 {print $2}' /proc/mounts | sort -r | xargs -r -n1 umount -l; }

# A minimal RELEASE in ROOT (debootstrap's minbase: Debian's main suite
# alone), made anew where a check has used it; the packages debootstrap
# fetched are kept in CACHE for the next time. Its log goes to LOG.
minimal_root() {  # RELEASE ROOT CACHE LOG
  local release=$1 root=$2 cache=$3 log=$4
  mkdir -p "$cache"
  unmount_below "$root"
  if [[ -e "$root/.vorlan-used" || ! -x "$root/usr/bin/apt-get" ]]; then
    rm -rf --one-file-system "$root"
    debootstrap --variant=minbase --cache-dir="$cache" "$release" "$root" "$(debian_mirror)" >"$log" 2>&1 ||
      { tail -n 20 "$log" >&2; return 1; }
  fi
  touch "$root/.vorlan-used"
}

# This checkout as a user would have it, in ROOT's /root/vorlan: the files
# git knows and the new ones it does not ignore, without any build tree, and
# its .git too (a user's copy is a clone, and reuse honours .gitignore only
# in one).
copy_checkout_into() {  # SOURCE ROOT
  rm -rf "$2/root/vorlan"
  mkdir -p "$2/root/vorlan"
  { git -C "$1" ls-files -z --cached --others --exclude-standard; printf '.git\0'; } |
    (cd "$1" && tar --null -T - -cf - 2>/dev/null) | tar -xf - -C "$2/root/vorlan"
}

# This machine's PLACEs (proc, sys, dev, ...) bound into ROOT, and what
# they mount below them; each is added to the array `mounted`, which
# unmount_all takes away again, last first.
mounted=()
bind_into() {  # ROOT PLACE...
  local root=$1 place
  shift
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  for place in "$@"; do
    mkdir -p "$root/$place" "/$place"
    mount --rbind "/$place" "$root/$place"
    mount --make-rslave "$root/$place"
    mounted+=("$root/$place")
  done
}
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; --i)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  mounted=()
}
