#!/usr/bin/env python3
# reward_words.py: draws the sign-in view's artwork that carries words (the title ribbon and the
# two claim labels), in a wordless default set and an English set, into assets/sprites/rewards.
#
#   tools/art/reward_words.py BUILD_FOLDER     (after: cmake --build BUILD_FOLDER --target textpath)
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
textpath = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "tools", "art", "textpath")
font = os.path.join(root, "assets", "fonts", "Quicksand-Bold.ttf")
out = os.path.join(root, "assets", "sprites", "rewards")


def words(text, size, cx, baseline, fill, outline=None):
    path = subprocess.run([textpath, font, str(size), str(cx), str(baseline), text], check=True,
                          capture_output=True, text=True).stdout.strip()
    shapes = []
    if outline:
        shapes.append(path.replace("/>", ' fill="%s" stroke="%s" stroke-width="6" stroke-linejoin="round"/>'
                                   % (outline, outline)))
    shapes.append(path.replace("/>", ' fill="%s"/>' % fill))
    return "\n  ".join(shapes)


def write(name, width, height, comment, body):
    with open(os.path.join(out, name + ".svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                % (width, height, width, height))
        f.write("  <!-- %s -->\n  %s\n</svg>\n" % (comment, body))


ribbon = """<path d="M12 36 L60 36 L60 120 L36 101 L12 120 Z" fill="#1f6f72"/>
  <path d="M548 36 L500 36 L500 120 L524 101 L548 120 Z" fill="#1f6f72"/>
  <rect x="40" y="10" width="480" height="94" rx="26" fill="#2a8c8f"/>
  <rect x="52" y="18" width="456" height="23" rx="12" fill="#ffffff" fill-opacity="0.2"/>"""
calendar = """<rect x="244" y="28" width="72" height="62" rx="12" fill="#fff6e8"/>
  <rect x="244" y="28" width="72" height="20" rx="10" fill="#c8501f"/>
  <rect x="258" y="20" width="8" height="18" rx="4" fill="#2f3e4e"/>
  <rect x="294" y="20" width="8" height="18" rx="4" fill="#2f3e4e"/>
  <path d="M264 68 L276 79 L298 56" fill="none" stroke="#2f8a5f" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>"""

write("title_sign", 560, 130, "The sign-in title, wordless: a teal ribbon with a ticked calendar.",
      ribbon + "\n  " + calendar)
write("title_sign_en", 560, 130, "The sign-in title in English on its ribbon.",
      ribbon + "\n  " + words("Daily Reward", 60, 280, 78, "#ffffff", "#1f6f72"))

check = """<path d="M96 42 L112 58 L142 26" fill="none" stroke="#2f3e4e" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>"""
write("claim", 240, 84, "The plain claim's label, wordless: a tick.", check)
write("claim_en", 240, 84, "The plain claim's label in English.", words("Claim", 46, 120, 58, "#2f3e4e"))
write("claim_triple", 300, 84, "The tripled claim's label, wordless: times three.",
      words("x3", 54, 150, 62, "#2f3e4e"))
write("claim_triple_en", 300, 84, "The tripled claim's label in English.",
      words("Claim x3", 46, 150, 58, "#2f3e4e"))
