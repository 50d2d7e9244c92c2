#!/bin/sh
# qemu_binfmt_namespace.sh QEMU PROGRAM [ARGUMENT...]
# Runs an aarch64 PROGRAM under qemu-user (QEMU, qemu-aarch64) such that whatever
# it starts in turn, directly or through a shell, runs under QEMU too: in a user
# and mount namespace of its own, whose binfmt_misc instance (Linux 6.7 and later
# give each user namespace one) hands aarch64 ELF files to QEMU. The machine's
# own binfmt_misc stays as it was. Inside, the process keeps the caller's user
# and group ids. Where the kernel gives no such namespace, PROGRAM runs under
# QEMU alone, and the tests that start the program from a test say they skip.
set -u
qemu=$1
shift
# ELF, 64-bit, little-endian, version 1, an executable or a position-independent
# one (e_type 2 or 3), for the machine aarch64 (183).
magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
if [ "${ZODIAC_QEMU_BINFMT:-}" = here ]; then
  exec "$qemu" "$@"
fi
# binfmt_misc reads the escapes (\xHH) of the magic and mask itself.
register='mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || exit
[ $# -eq 0 ] && exit
printf ":zodiac-aarch64:M::%s:%s:%s:F" "$1" "$2" "$3" >/proc/sys/fs/binfmt_misc/register
shift 3
exec unshare --user "--map-user=$uid" "--map-group=$gid" env ZODIAC_QEMU_BINFMT=here "$@"'
namespace() {
  uid=$(id -u) gid=$(id -g) unshare --user --map-root-user --mount sh -c "$register" sh "$@"
}
if ! namespace 2>/dev/null; then
  exec "$qemu" "$@"
fi
namespace "$magic" "$mask" "$qemu" "$qemu" "$@"
