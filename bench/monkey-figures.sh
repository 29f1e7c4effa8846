#!/usr/bin/env bash
# The soak's figures from a monkey log (lines "seconds rss_kb ..."): resident memory after five
# minutes, at the end and at its highest, and whether the end lies within 10% of five minutes.
set -euo pipefail
awk 'NR == 1 { next }
     { if ($1 >= 300 && five == "") five = $2; last = $2; secs = $1; if ($2 > peak) peak = $2; won = $6 }
     END {
         if (five == "") { print "run shorter than five minutes: no figure"; exit 1 }
         change = (last - five) * 100.0 / five
         printf "after 5 min: %.1f MB; after %.0f min: %.1f MB (%+.1f%%); highest %.1f MB; levels won %d\n",
                five / 1024, secs / 60, last / 1024, change, peak / 1024, won
         if (change > 10 || change < -10) { print "goal missed: more than 10% from the five-minute value"; exit 1 }
         print "goal met: within 10% of the five-minute value"
     }' "$1"
