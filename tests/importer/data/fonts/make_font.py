#!/usr/bin/python3
# Makes QuorvelTestSans.ttf, the pack font of the import tests: DejaVu Sans
# cut to printable ASCII, renamed to the family "QuorvelTest Sans" (the
# DejaVu licence asks that a changed font carry another name) and with every
# advance half as wide again, so text set in it measures unlike the desktop's
# font. The result is committed; run this again (Debian: python3-fonttools,
# fonts-dejavu-core) only to change it.
import os

from fontTools import subset
from fontTools.ttLib import TTFont

here = os.path.dirname(os.path.abspath(__file__))
source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
target = os.path.join(here, "QuorvelTestSans.ttf")

options = subset.Options()
options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
options.notdef_outline = True
font = TTFont(source)
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=range(0x20, 0x7F))
subsetter.subset(font)

names = {1: "QuorvelTest Sans", 3: "QuorvelTest Sans", 4: "QuorvelTest Sans", 6: "QuorvelTestSans"}
for record in font["name"].names:
    if record.nameID in names:
        record.string = names[record.nameID]

metrics = font["hmtx"].metrics
for glyph, (advance, lsb) in list(metrics.items()):
    metrics[glyph] = (advance * 3 // 2, lsb)
font["hhea"].advanceWidthMax = max(advance for advance, _ in metrics.values())

font.save(target)
