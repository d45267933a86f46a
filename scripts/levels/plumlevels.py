"""Level pictures to level objects, and the headless bot runner used to tune them.

A level is drawn as rows of characters, top row first (the game's y runs upward, so the
first row is y = height - 1). Two grids describe a board:

cells (what stands on the cell)        under (what lies beneath the piece)
  .  a cell with a random piece           .  nothing
  ' ' no cell (a hole)                    1 2 3  jelly of that thickness
  o  a cell that starts empty             g  glass
  B  block, 2 hits: '2', 3 hits: '3'      A  the player's jam, b  the opponent's jam
  a  bag (with a piece)                   e  sugar-drop exit
  c  chocolate (with a piece)
  n  candle     w  weed     k  key box     t  thorn
  s  stone, 2 hits: S, 3 hits: Z
  u  bunny piece
  G  a generator cell with a random piece (generators are otherwise placed
     automatically on the first cell of every line against gravity)
  h v  line bombs, x  area bomb, +  cross bomb, r  rainbow, l  ladybird

A third optional grid, `colors`, presets the starting colours: '1'..'6' is level colour 0..5
(written to the file as color_id 1..6), anything else leaves the cell random. Tutorial levels
use it so the move a tutorial points at is on the board from the start.
"""
import json
import os
import subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BIN = os.path.join(ROOT, "build", "app", "plumtide")

SIDES = {"v": "Bottom", "^": "Top", "<": "Left", ">": "Right"}
STEP = {"Bottom": (0, -1), "Top": (0, 1), "Left": (-1, 0), "Right": (1, 0)}
BLOCKS = {"B": ("Block", 0), "2": ("Block", 1), "3": ("Block", 2), "a": ("Bag", 0),
          "c": ("Chocolate", 0), "n": ("Candle", 0), "w": ("Weed", 0), "k": ("KeyBox", 0),
          "t": ("Thorn", 0)}
HOLDS_PIECE = {"Bag", "Chocolate"}
PERMANENT = {"Candle", "KeyBox", "Thorn"}
STONES = {"s": 1, "S": 2, "Z": 3}
BOMB_CHIPS = {"h": "HLineBomb", "v": "VLineBomb", "x": "SimpleBomb", "+": "CrossBomb",
            "r": "UltraColorBomb", "l": "Ladybird"}
# Cells whose piece takes part in colour matches at the start.
MATCHING = set(".Gcuhvx+lo") - set("o")


def grid(rows, width=None):
    """Rows (top first) to {(x, y): char}; rows shorter than the widest are padded with holes."""
    rows = list(rows)
    w = width or max(len(r) for r in rows)
    h = len(rows)
    out = {}
    for i, r in enumerate(rows):
        r = r.ljust(w)
        for x, ch in enumerate(r):
            out[(x, h - 1 - i)] = ch
    return out, w, h


class Level:
    def __init__(self, number, cells, goal, limit, colors=5, under=None, gravity=None,
                 colors_preset=None, stars=(1000, 2000, 3000), tutorial=None, outer=None,
                 difficult="Normal", teleports=None, generators=None, auto_generators=True,
                 walls_h=(), walls_v=(), target_colors=None, sugar=0, stone_target=0,
                 bunny_target=0, lollipops=0, stones_portion=0.0, stones_level=0,
                 bunny_portion=0.0, ai=0.7, limitation="Moves", name="", chiplock="",
                 pattern=None, pattern_seed=1, move=None):
        self.number = number
        self.name = name
        self.cells, self.width, self.height = grid(cells)
        self.under = grid(under, self.width)[0] if under else {}
        self.gravity = grid(gravity, self.width)[0] if gravity else {}
        self.preset = grid(colors_preset, self.width)[0] if colors_preset else {}
        self.goal = goal
        self.limit = limit
        self.colors = colors
        self.stars = stars
        self.tutorial = tutorial
        self.outer = outer
        self.difficult = difficult
        self.teleports = dict(teleports or {})
        self.generators = set(generators or ())
        self.auto_generators = auto_generators
        self.walls_h = list(walls_h)
        self.walls_v = list(walls_v)
        self.target_colors = target_colors
        self.sugar = sugar
        self.stone_target = stone_target
        self.bunny_target = bunny_target
        self.lollipops = lollipops
        self.stones_portion = stones_portion
        self.stones_level = stones_level
        self.bunny_portion = bunny_portion
        self.ai = ai
        self.limitation = limitation
        self.chiplock = chiplock
        self.validate_shape()
        self.move = move
        if pattern:
            self.preset = tutorial_colors(self, pattern, pattern_seed, move)

    # --- board helpers -----------------------------------------------------------------
    def is_cell(self, p):
        return self.cells.get(p, " ") != " "

    def grav(self, p):
        return SIDES.get(self.gravity.get(p, "v"), "Bottom")

    def generator_cells(self):
        gens = set(p for p, ch in self.cells.items() if ch == "G")
        gens |= set(self.generators)
        if self.auto_generators:
            # The first cell of each line against the flow: no cell upstream feeds it.
            for p in self.cells:
                if not self.is_cell(p):
                    continue
                dx, dy = STEP[self.grav(p)]
                up = (p[0] - dx, p[1] - dy)
                feeds = self.is_cell(up) and self.grav(up) == self.grav(p)
                permanent = self.cells[p] in BLOCKS and BLOCKS[self.cells[p]][0] in ("Candle", "KeyBox", "Thorn")
                if not feeds and not permanent and not self._fed_by_teleport(p):
                    if self._upstream_is_edge(p):
                        gens.add(p)
        return gens

    def _fed_by_teleport(self, p):
        return p in self.teleports.values()

    def _upstream_is_edge(self, p):
        # Only cells whose upstream neighbour lies outside the board rectangle get a
        # generator of their own; cells below a hole are filled by sliding pieces.
        dx, dy = STEP[self.grav(p)]
        ux, uy = p[0] - dx, p[1] - dy
        if not (0 <= ux < self.width and 0 <= uy < self.height):
            return True
        # Above a hole: look further upstream; a column with no cell above is open sky.
        while 0 <= ux < self.width and 0 <= uy < self.height:
            if self.is_cell((ux, uy)):
                return False
            ux, uy = ux - dx, uy - dy
        return True

    def validate_shape(self):
        assert self.width <= 9 and self.height <= 9, (self.number, self.width, self.height)
        for p, ch in self.cells.items():
            block = BLOCKS.get(ch)
            if block and block[0] in ("Candle", "KeyBox"):
                # Nothing ever reaches a layer under a blocker that stays.
                assert self.under.get(p, ".") in ". e", ("layer under a %s" % block[0], self.number, p)
        for p in self.teleports:
            assert self.is_cell(p) and self.is_cell(self.teleports[p]), (self.number, p)

    # --- output ------------------------------------------------------------------------
    def to_json(self, **override):
        o = dict(self.__dict__)
        o.update(override)
        gens = self.generator_cells()
        slots = []
        for y in range(self.height - 1, -1, -1):
            for x in range(self.width):
                p = (x, y)
                ch = self.cells.get(p, " ")
                if ch == " ":
                    continue
                s = {"x": x, "y": y}
                block = BLOCKS.get(ch)
                if block:
                    s["block"] = block[0]
                    if block[0] == "Block":
                        s["block_level"] = block[1]
                if ch in STONES:
                    s["chip"] = "Stone"
                    if STONES[ch] > 1:
                        s["stone_level"] = STONES[ch]
                elif ch == "u":
                    s["chip"] = "BunnyChip"
                elif ch in BOMB_CHIPS:
                    s["chip"] = BOMB_CHIPS[ch]
                elif ch == "o" or (block and block[0] not in HOLDS_PIECE):
                    pass
                else:
                    s["chip"] = "SimpleChip"
                if "chip" in s and s["chip"] != "Stone":
                    c = self.preset.get(p, ".")
                    s["color_id"] = int(c) if c in "123456" else 0
                if p in gens:
                    s["generator"] = True
                g = self.grav(p)
                if g != "Bottom":
                    s["gravity"] = g
                if p in self.teleports:
                    t = self.teleports[p]
                    s["teleport"] = "%d,%d" % t
                u = self.under.get(p, ".")
                if u in "123":
                    s["biscuit"] = int(u)
                elif u == "g":
                    s["glass_level"] = 1
                elif u == "A":
                    s["jam"] = "Jam A"
                elif u == "b":
                    s["jam"] = "Jam B"
                elif u == "e":
                    s["tags"] = "SugarDrop"
                slots.append(s)
        goal = o["goal"]
        level = {
            "number": self.number,
            "width": self.width,
            "height": self.height,
            "color_count": o["colors"],
            "limitation": o["limitation"],
            "limit": o["limit"],
            "target": goal,
            "star1": o["stars"][0],
            "star2": o["stars"][1],
            "star3": o["stars"][2],
            "difficult": o["difficult"],
        }
        if o["tutorial"]:
            level["tutorial"] = o["tutorial"]
        if o["outer"]:
            level["tutorial_outer"] = o["outer"]
        if o["target_colors"]:
            level["target_color_values"] = ",".join(str(v) for v in o["target_colors"])
        if o["sugar"]:
            level["target_sdrop_count"] = o["sugar"]
        if o["stone_target"]:
            level["target_stone_count"] = o["stone_target"]
        if o["bunny_target"]:
            level["target_bunny_count"] = o["bunny_target"]
        if o["lollipops"]:
            level["target_lollipop_count"] = o["lollipops"]
        if o["stones_portion"]:
            level["stones"] = o["stones_portion"]
            level["stoneslevel"] = o["stones_level"]
        if o["bunny_portion"]:
            level["bunnyportion"] = o["bunny_portion"]
        if "Duel" in goal:
            level["ai_difficult"] = o["ai"]
        if o["chiplock"]:
            level["chiplock"] = o["chiplock"]
        level["slot"] = slots
        if self.walls_h:
            level["wallh"] = [{"x": x, "y": y} for x, y in self.walls_h]
        if self.walls_v:
            level["wallv"] = [{"x": x, "y": y} for x, y in self.walls_v]
        return level

    def picture(self):
        lines = []
        for y in range(self.height - 1, -1, -1):
            row = ""
            for x in range(self.width):
                ch = self.cells.get((x, y), " ")
                u = self.under.get((x, y), ".")
                row += ch if u == "." or ch not in ".G" else u
            lines.append(row)
        return "\n".join(lines)


def matched_cells(col):
    """Cells in a line of three or more, or in a 2x2 square, of one colour."""
    out = set()
    for (x, y), k in col.items():
        for dx, dy in ((1, 0), (0, 1)):
            run = [(x + i * dx, y + i * dy) for i in range(3)]
            if all(col.get(q) == k for q in run):
                out |= set(run)
        sq = [(x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1)]
        if all(col.get(q) == k for q in sq):
            out |= set(sq)
    return out


def tutorial_colors(lv, pattern, seed, move=None):
    """A whole starting board for a tutorial: the pattern's colours where given, every other
    matching cell coloured so that nothing matches before the shown move, and the move
    (two cells) matches exactly the pattern's colour-1 cells, nothing more."""
    import random
    for p in pattern:
        assert lv.is_cell(p) and lv.cells[p] in MATCHING, ("pattern on a cell without a piece", lv.number, p)
    for attempt in range(500):
        rnd = random.Random(seed + attempt)
        col = dict(pattern)
        for y in range(lv.height):
            for x in range(lv.width):
                p = (x, y)
                if p in col or lv.cells.get(p, " ") not in MATCHING:
                    continue
                options = [k for k in range(1, lv.colors + 1) if p not in matched_cells({**col, p: k})]
                col[p] = rnd.choice(options or list(range(1, lv.colors + 1)))
        if matched_cells(col):
            continue
        if move:
            a, b = move
            after = dict(col)
            after[a], after[b] = col[b], col[a]
            want = {q for q, k in pattern.items() if after.get(q) == 1} | {q for q in (a, b) if after[q] == 1}
            if matched_cells(after) != want:
                continue
        rows = []
        for y in range(lv.height - 1, -1, -1):
            rows.append("".join(str(col.get((x, y), ".")) for x in range(lv.width)))
        return grid(rows, lv.width)[0]
    raise AssertionError(("no starting board fits the tutorial move", lv.number))


def run(path, seed, number=None, autoplay=None, timeout=900):
    """One headless bot game. Returns a small dict of what the tuning needs."""
    args = [BIN, "--headless", "--level", path]
    if number is not None:
        args += ["--level-number", str(number)]
    args += ["--seed", str(seed), "--autoplay"]
    if autoplay is not None:
        args.append(str(autoplay))
    args.append("--dump")
    try:
        p = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return {"rc": "timeout", "seed": seed}
    try:
        d = json.loads(p.stdout)
    except ValueError:
        return {"rc": p.returncode, "seed": seed, "err": p.stderr[-400:]}
    return {"rc": p.returncode, "seed": seed, "score": d["score"], "swaps": d["swapEvent"],
            "remain": d["remainMoves"], "result": d["result"], "moves": d["movesCount"],
            "goals": d["goals"], "reached": d["reachedTheTargets"], "err": p.stderr[-400:],
            "timeLeft": d.get("timeLeft")}


def rotate(side, n):
    order = ["Bottom", "BottomLeft", "Left", "TopLeft", "Top", "TopRight", "Right", "BottomRight"]
    return order[(order.index(side) + n) % 8]


DIR8 = {"Bottom": (0, -1), "Top": (0, 1), "Left": (-1, 0), "Right": (1, 0), "BottomLeft": (-1, -1),
        "BottomRight": (1, -1), "TopLeft": (-1, 1), "TopRight": (1, 1)}


def unfed_cells(lv):
    """Cells that nothing can ever refill once emptied (design check, not a game rule).

    A cell is fed by its own generator, by the cell upstream of it, by a teleport into it, or
    by a piece sliding in from a cell that is diagonally upstream. Blocks that break are
    taken as broken; candles, key boxes and thorns never let a piece through."""
    cells = [p for p in lv.cells if lv.is_cell(p)]
    walls_h = set(map(tuple, lv.walls_h))
    walls_v = set(map(tuple, lv.walls_v))

    def wall_between(a, b):
        (ax, ay), (bx, by) = a, b
        if ax == bx and abs(ay - by) == 1:
            return (ax, max(ay, by)) in walls_h
        if ay == by and abs(ax - bx) == 1:
            return (max(ax, bx), ay) in walls_v
        return False

    def permanent(p):
        b = BLOCKS.get(lv.cells.get(p, " "))
        return b is not None and b[0] in PERMANENT

    gens = lv.generator_cells()
    fed = {p for p in cells if p in gens and not permanent(p)}
    changed = True
    while changed:
        changed = False
        for p in cells:
            if p in fed or permanent(p):
                continue
            sources = []
            for q in cells:
                if q in fed and not permanent(q):
                    g = lv.grav(q)
                    dx, dy = DIR8[g]
                    if (q[0] + dx, q[1] + dy) == p and not wall_between(q, p):
                        sources.append(q)
                    for turn in (1, -1):
                        ddx, ddy = DIR8[rotate(g, turn)]
                        if (q[0] + ddx, q[1] + ddy) == p:
                            sources.append(q)
                    if lv.teleports.get(q) == p:
                        sources.append(q)
            if sources:
                fed.add(p)
                changed = True
    # A cell right under a horizontal wall is never refilled by sliding pieces: the board's
    # shadow map counts it as fed from the cell beside it. Only its own generator fills it.
    under_wall = {(x, y - 1) for x, y in walls_h if lv.is_cell((x, y - 1)) and lv.grav((x, y - 1)) == "Bottom"}
    starved = {p for p in under_wall if p not in gens}
    return sorted(p for p in cells if (p not in fed or p in starved) and not permanent(p))
