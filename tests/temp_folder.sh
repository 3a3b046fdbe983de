# temp_folder.sh -- the test suite's temporary folder (TMPDIR of every test)
#
#   temp_folder.sh empty DIR   makes DIR an empty folder that every user may
#                              write in, as /tmp is (tests run code as "nobody")
#   temp_folder.sh check DIR   fails naming whatever the tests and the
#                              installers they ran left in DIR
set -eu
dir=$2
case $1 in
empty)
  rm -rf "$dir"
  mkdir -p "$dir"
  chmod 1777 "$dir"
  ;;
check)
  left=$(cd "$dir" && find . -mindepth 1 -maxdepth 1 | sed 's|^\./||' | sort)
  if [ -n "$left" ]; then
    echo "FAIL: left in the temporary folder $dir:"
    echo "$left"
    exit 1
  fi
  echo "nothing left in the temporary folder"
  ;;
*)
  echo "usage: temp_folder.sh empty|check DIR" >&2
  exit 2
  ;;
esac
