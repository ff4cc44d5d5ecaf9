#!/usr/bin/env python3
"""Writes the seed scripts of the edit-field fuzz target (fuzz_edit_field.cpp) into
fuzz_edit_field/ beside this file. Each seed is one script in the target's byte language; the
fuzzer starts from them, so that its first runs already type into every kind of field, take
defaults sections and paste masked texts, instead of finding those from random bytes.

Run it again after changing a seed or the script language; the files it writes are checked in.
"""
import os

# The target's defaults keys, in the order of its kDefaultsKeys table: a key is named by its index.
KEYS = [116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134,
        135, 150, 151, 152, 153, 154, 157, 158, 176, 177, 183, 187, 193, 194, 195, 211, 212, 213, 217,
        218, 221, 240, 242, 253, 254, 255, 256]
NAMES = {"BackColor": 116, "BorderStyle": 120, "ReadOnly": 122, "ErrorBeep": 124, "Characters": 128,
         "CharacterTable": 129, "Mask": 130, "MaxCharacters": 131, "FillChar": 134, "PasswordChar": 135,
         "FmtControl": 150, "FmtDecimal": 151, "FmtThousands": 152, "FmtSeparator": 187, "FmtDay": 193,
         "FmtMonth": 194, "FmtYear": 195, "FmtHours": 211, "FmtSeconds": 212, "FmtAM": 217, "DateType": 240,
         "Style Flags": 242}
KINDS = {"text": 0, "date": 1, "time": 2, "long": 3, "double": 4, "currency": 5}
# The target's key table and edit commands, by their index.
KEY = {"Home": 0, "End": 1, "Left": 2, "Right": 3, "Delete": 4, "Backspace": 5, "Insert": 6, "C": 7,
       "V": 8, "X": 9, "Z": 10}
SHIFT, CTRL, ALT = 1, 2, 4
COMMAND = {"clear": 0, "copy": 1, "cut": 2, "paste": 3, "select all": 4, "undo": 5}


def text(s):
    b = s.encode("cp1252")
    assert len(b) < 64
    return bytes([len(b)]) + b


class Seed:
    def __init__(self, kind, defaults=()):
        # The kind is the head byte modulo 6; its bit 0x80 asks for the defaults section.
        head = next(h for h in range(0x80 if defaults else 0, 256) if h % 6 == KINDS[kind])
        self.b = bytearray([head])
        if defaults:
            self.b.append(len(defaults))
            for name, value in defaults:
                self.b.append(KEYS.index(NAMES[name]))
                self.b += text(value)

    def type(self, chars):
        for c in chars.encode("cp1252"):
            self.b += bytes([0, c])
        return self

    def key(self, name, mods=0):
        self.b += bytes([2, (KEY[name] << 3) | mods])
        return self

    def mouse(self, kind, x, shift=False):
        types = {"press": 0, "move": 1, "release": 2, "double": 3}
        self.b += bytes([3, (types[kind] << 1) | (1 if shift else 0), x])
        return self

    def clipboard(self, s):
        self.b += bytes([4]) + text(s)
        return self

    def focus(self, other):
        self.b += bytes([5, 1 if other else 0])
        return self

    def command(self, name):
        self.b += bytes([6, COMMAND[name]])
        return self

    def reload(self, old_format=False):
        # No value damaged; the byte after the count claims the older format when its low bits are 0.
        self.b += bytes([11, 0, 0 if old_format else 1])
        return self


SEEDS = {
    "text_mask_paste_literals": Seed("text", [("Mask", "#####-###"), ("FillChar", "-")])
        .clipboard("12345-678").key("V", CTRL).key("Home").clipboard("(11) 2345-6789").key("V", SHIFT | CTRL)
        .key("End", SHIFT).key("X", CTRL).key("Insert", SHIFT).key("Z", CTRL),
    "text_phone_mask_typing": Seed("text", [("Mask", "(##) ####-####")])
        .type("11234567890").key("Left").key("Left").key("Backspace").type("9").key("Home").key("Delete")
        .focus(True).focus(False).reload(),
    "text_password_defaults": Seed("text", [("PasswordChar", "*"), ("MaxCharacters", "8"), ("Characters", "12")])
        .type("gerente1").key("Left", SHIFT).key("Left", SHIFT).type("X").command("undo").command("select all")
        .command("copy").command("paste"),
    "text_letters_mask": Seed("text", [("Mask", "LLL-UUU-###"), ("CharacterTable", "abc")])
        .type("abcdef123").key("Home").key("Right", CTRL).key("Delete").mouse("press", 20).mouse("move", 80)
        .mouse("release", 80).type("z"),
    "text_readonly_style": Seed("text", [("Style Flags", "8192"), ("Mask", "##/##/####")])
        .type("10102010").clipboard("1").key("V", CTRL).reload(old_format=True).type("1"),
    "date_digit_fill_defaults": Seed("date", [("FillChar", "0"), ("FmtSeparator", "/"), ("FmtControl", "2"),
                                              ("FmtDay", "2"), ("FmtMonth", "2"), ("FmtYear", "2")])
        .type("10102010").focus(True).focus(False).key("Home").type("31/12").reload().type("2").focus(True),
    "date_separator_clash": Seed("date", [("FillChar", "/"), ("FmtSeparator", "/")])
        .type("12251998").clipboard("12/25/1998").command("select all").command("paste").focus(True),
    "date_mouse_select": Seed("date")
        .type("01011999").mouse("double", 10).type("0").mouse("press", 5).mouse("move", 200).mouse("release", 200)
        .key("Delete").command("undo").reload(),
    "time_digit_fill_defaults": Seed("time", [("FillChar", "0"), ("FmtSeparator", ":"), ("FmtAM", "da")])
        .type("103000a").key("Home").type("2").key("End").key("Backspace").focus(True).reload().focus(False),
    "time_24_hours": Seed("time", [("FmtHours", "1"), ("FmtSeconds", "1")])
        .type("2359").clipboard("23:59").command("select all").command("paste").key("Z", CTRL).focus(True),
    "long_signs_and_digits": Seed("long")
        .type("-1234567890").key("Backspace").key("Home").key("Delete").type("9").focus(True).focus(False)
        .clipboard("-2147483648").command("select all").command("paste").reload(),
    "double_decimals": Seed("double", [("FmtDecimal", ","), ("FmtThousands", ".")])
        .type("3,14159").key("Left", SHIFT | CTRL).key("Z", CTRL).type("1.000,5").focus(True).reload(),
    "currency_cut_paste": Seed("currency")
        .type("1234.56").command("select all").command("cut").command("paste").command("paste")
        .key("Backspace").focus(True).reload(old_format=True),
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_edit_field")
    os.makedirs(folder, exist_ok=True)
    for name, seed in sorted(SEEDS.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes(seed.b))


if __name__ == "__main__":
    main()
