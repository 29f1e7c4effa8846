#!/usr/bin/env bash
# Lighthouse on the browser build (bench/web/lighthouse.mjs): builds the page with ./web.sh,
# installs bench/web's pinned Lighthouse and the test tooling, then runs it on the installed Node.
set -euo pipefail
cd "$(dirname "$0")/../.."
./web.sh --build-only
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
(cd bench/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
node bench/web/lighthouse.mjs build-web/site
