#!/bin/sh
# Fails where a folder of the views' platform includes one that stands on it (graphics, then pictures,
# then text, then the rest): each of the three is a library of its own, and such an include ties them in
# a loop. Fails too where Pango or fontconfig is included outside text, or a picture library outside
# pictures. Usage: ui-folders-stand-in-order.sh SOURCE_DIR (the repo; its src/platform/ui is read).
cd "$1/src/platform/ui" || exit 1
status=0
report() {
  if [ -n "$2" ]; then
    echo "$2"
    echo "$1"
    status=1
  fi
}
above="text|views|focus|controllers|web"
report "graphics includes a folder above it" \
  "$(grep -rnE "#include \"platform/ui/(pictures|$above)/" graphics)"
report "pictures includes a folder above it" "$(grep -rnE "#include \"platform/ui/($above)/" pictures)"
report "text includes a folder above it" \
  "$(grep -rnE '#include "platform/ui/(views|focus|controllers|web)/' text)"
report "Pango and fontconfig are text's alone" \
  "$(grep -rnE '#include <(pango|fontconfig)/' . | grep -v '^\./text/')"
report "the picture libraries are pictures' alone" \
  "$(grep -rnE '#include <(jpeglib|jerror|png)\.h>|#include <(librsvg|gdk-pixbuf)/' . | grep -v '^\./pictures/')"
[ $status -eq 0 ] && echo "graphics, pictures and text include only the folders below them"
exit $status
