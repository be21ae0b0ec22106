#!/usr/bin/env bash
# Gradescope: installs etape3 into the autograder's image, once. The zip
# uploaded as the autograder holds this file, run_autograder, Etape4.bin,
# etape3.conf, bareme.conf and the .deb of etape3.
set -euo pipefail
apt-get update -qq
apt-get install -y -qq bubblewrap gcc python3 /autograder/source/etape3_*_amd64.deb
