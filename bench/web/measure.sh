#!/usr/bin/env bash
# The browser build's figures (bench/web/measure.mjs): builds the page with ./web.sh, installs
# the test tooling, then measures in the system's Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
./web.sh --build-only
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
node bench/web/measure.mjs build-web/site-test
