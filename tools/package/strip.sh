#!/bin/sh
# Strips the packaged program as Debian's own packages are: no symbols and no
# compiler comment section.
exec strip --remove-section=.comment "$@"
