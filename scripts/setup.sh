#!/usr/bin/env bash
# Checks that the Debian packages the build needs are present. As root it installs
# the missing ones; otherwise it prints the exact apt-get line and fails.
set -euo pipefail
packages=(cmake ninja-build g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev libvterm-dev ser2net nlohmann-json3-dev gpsbabel librsvg2-bin
          # the GPX tests validate against a GPX 1.1 subset schema
          libxml2-utils
          libpng-dev libmosquitto-dev libssl-dev mosquitto openssl
          # the correction tests: the RINEX converter and the NTRIP caster; the NTRIP client
          rtklib libcurl4-openssl-dev
          # rxstation: readiness and watchdog through sd_notify; its unit checked
          libsystemd-dev systemd
          # the time served to the machine: a real chronyd (-x, never setting the clock) takes it
          chrony
          # man pages, completion and the Debian package (make install, make deb)
          scdoc mandoc man-db groff-base bsdextrautils bash-completion debhelper dpkg-dev
          lintian
          # the JSON Schema of the message objects: its tests validate with it
          python3 python3-jsonschema
          # the tests of network partitions: packet filtering in a network namespace
          nftables iproute2
          # make fuzz: clang with its sanitizer and libFuzzer runtimes; make fuzz-coverage:
          # llvm-profdata and llvm-cov
          clang libclang-rt-dev llvm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2 || true
  apt-get install -y -qq "${missing[@]}" >&2
else
  echo "setup: missing packages; run:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
