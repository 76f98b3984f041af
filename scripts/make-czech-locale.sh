#!/usr/bin/env bash
# Generates the cs_CZ.UTF-8 locale, whose decimal separator is a comma.
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo localedef -i cs_CZ -f UTF-8 cs_CZ.UTF-8
