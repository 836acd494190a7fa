#!/usr/bin/python3
# The page's fonts: DejaVu cut down to the characters the game can show -
# every character of its texts, catalogues and translations, and whole
# blocks for what players type (names, chat): Latin with its extensions,
# Greek, Cyrillic, punctuation and the common symbols. Outlines, hinting
# and kerning are kept as they are, so a glyph draws as on the desktop.
#   web/subset-fonts.py SOURCE-DIR OUT-DIR FONT...
import os
import sys

from fontTools import subset

BLOCKS = [
    (0x0020, 0x007E), (0x00A0, 0x024F),  # Latin, Latin-1, Latin Extended-A and -B
    (0x0250, 0x02FF),                    # IPA extensions, spacing modifiers
    (0x0300, 0x036F),                    # combining marks
    (0x0370, 0x03FF),                    # Greek
    (0x0400, 0x052F),                    # Cyrillic and its supplement
    (0x1E00, 0x1FFF),                    # Latin Extended Additional, Greek Extended
    (0x2000, 0x206F), (0x20A0, 0x20CF),  # punctuation, currency
    (0x2100, 0x23FF),                    # letterlike, numbers, arrows, mathematics, technical
    (0x2460, 0x27BF),                    # enclosed, boxes, shapes, symbols, dingbats
    (0xFFFD, 0xFFFD),                    # the replacement character
]
FOLDERS = ['app', 'data', 'economy', 'engine', 'framework', 'match', 'services', 'social', 'table', 'ui']


def used_characters(src):
    seen = set()
    for folder in FOLDERS:
        for top, _, names in os.walk(os.path.join(src, folder)):
            for name in names:
                try:
                    with open(os.path.join(top, name), encoding='utf-8') as f:
                        seen.update(ord(c) for c in f.read() if ord(c) >= 0x80)
                except (UnicodeDecodeError, OSError):
                    pass
    return seen


def main():
    src, out, fonts = sys.argv[1], sys.argv[2], sys.argv[3:]
    wanted = used_characters(src)
    for lo, hi in BLOCKS:
        wanted.update(range(lo, hi + 1))
    opts = subset.Options()
    opts.layout_features = ['*']
    opts.legacy_kern = True
    opts.hinting = True
    opts.notdef_outline = True
    opts.name_IDs = ['*']
    opts.name_languages = ['*']
    opts.glyph_names = True
    opts.prune_unicode_ranges = False
    os.makedirs(out, exist_ok=True)
    for path in fonts:
        font = subset.load_font(path, opts)
        s = subset.Subsetter(opts)
        s.populate(unicodes=sorted(wanted))
        s.subset(font)
        subset.save_font(font, os.path.join(out, os.path.basename(path)), opts)


main()
