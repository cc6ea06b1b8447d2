#!/usr/bin/env python3
"""Checks the layers of the source tree against docs/architecture.md.

Each folder under src/ is a unit with a rank; a unit includes only units of lower rank (and itself),
and the units listed in ONLY include nothing beyond what they name. With a build folder, the CMake
target graph is checked too: no cycle, and no target linking a target of a higher rank.
Usage: check-layers.py [build-dir]
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Unit (folder under src/) -> its target, from the bottom up. Logic units first, window units after.
UNITS = [
    ("talons", "vorlan_talons"),
    ("db", "vorlan_db"),
    ("refdata", "vorlan_refdata"),
    ("session", "vorlan_session"),
    ("access", "vorlan_access"),
    ("reports/engine", "vorlan_reports_engine"),
    ("reports", "vorlan_reports"),
    ("acts", "vorlan_acts"),
    ("talons/issue", "vorlan_talons_issue"),
    ("vehicles", "vorlan_vehicles"),
    ("integrations", "vorlan_integrations"),
    ("demo", "vorlan_demo"),
    ("widgets", "vorlan_widgets"),
    ("reports/engine/ui", "vorlan_reports_engine_ui"),
    ("access/ui", "vorlan_access_ui"),
    ("frame", "vorlan_frame"),
    ("refdata/ui", "vorlan_refdata_ui"),
    ("reports/ui", "vorlan_reports_ui"),
    ("access/admin", "vorlan_access_admin"),
    ("talons/ui", "vorlan_talons_ui"),
    ("acts/ui", "vorlan_acts_ui"),
    ("vehicles/ui", "vorlan_vehicles_ui"),
    ("integrations/ui", "vorlan_integrations_ui"),
    ("app", "vorlan_app"),
    ("cli", "vorlan-cli"),
]
FIRST_WINDOW_UNIT = "widgets"
# Units that may include only these units besides themselves.
ONLY = {
    "reports/engine": set(),
    "reports/engine/ui": {"reports/engine", "widgets"},
    "widgets": {"db"},
}
# Window units a logic-only program may not include.
LOGIC_ONLY = {"cli"}

RANK = {unit: i for i, (unit, _) in enumerate(UNITS)}
WINDOW_RANK = RANK[FIRST_WINDOW_UNIT]
TARGET_RANK = {target: RANK[unit] for unit, target in UNITS}
TARGET_RANK["vorlan"] = TARGET_RANK["vorlan_app"]


def unit_of(path):
    """The deepest unit that holds a path relative to src/."""
    folder = os.path.dirname(path)
    while folder:
        if folder in RANK:
            return folder
        folder = os.path.dirname(folder)
    return None


def widget_headers():
    """The names of Qt's widget headers (<QComboBox>, ...), from the installed QtWidgets folder."""
    import glob
    for folder in glob.glob("/usr/include/*/qt6/QtWidgets") + glob.glob("/usr/include/qt6/QtWidgets"):
        return set(os.listdir(folder))
    return set()


def check_includes():
    problems = []
    widgets = widget_headers()
    src = os.path.join(ROOT, "src")
    for dirpath, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            rel = os.path.relpath(os.path.join(dirpath, name), src)
            unit = unit_of(rel)
            if unit is None:
                problems.append(f"src/{rel}: folder is not a unit of the layer table")
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    q = re.match(r'\s*#\s*include\s+<(?:QtWidgets/)?(\w+)>', line)
                    logic = RANK[unit] < WINDOW_RANK or unit in LOGIC_ONLY
                    if q and logic and (q.group(1) in widgets or line.strip().startswith("#include <QtWidgets")):
                        problems.append(f"src/{rel}:{number}: {unit} includes the Qt widget header "
                                        f"<{q.group(1)}> (logic holds no widgets)")
                    m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                    if not m:
                        continue
                    target = unit_of(m.group(1))
                    if target is None or target == unit:
                        continue
                    where = f"src/{rel}:{number}: {unit} includes {m.group(1)}"
                    if RANK[target] > RANK[unit]:
                        problems.append(f"{where} (a layer above it)")
                    elif unit in ONLY and target not in ONLY[unit]:
                        problems.append(f"{where} (not among the units it may use)")
                    elif unit in LOGIC_ONLY and RANK[target] >= WINDOW_RANK:
                        problems.append(f"{where} (a window layer)")
    return problems


def check_document():
    """docs/architecture.md lists the same units and targets in the same order."""
    with open(os.path.join(ROOT, "docs", "architecture.md"), encoding="utf-8") as f:
        rows = re.findall(r"^\| `([a-z/]+)` \| `([a-z_-]+)`", f.read(), re.M)
    if rows != UNITS:
        return ["docs/architecture.md: the unit tables differ from the layer table of this script"]
    return []


def check_targets(build):
    dot = os.path.join(build, "layers.dot")
    subprocess.run(["cmake", f"--graphviz={dot}", build], check=True, stdout=subprocess.DEVNULL)
    names, edges = {}, []
    with open(dot, encoding="utf-8") as f:
        for line in f:
            m = re.match(r'\s*"(\w+)"\s*\[\s*label\s*=\s*"([^"]+)"', line)
            if m:
                names[m.group(1)] = m.group(2)
            m = re.match(r'\s*"(\w+)"\s*->\s*"(\w+)"', line)
            if m:
                edges.append((m.group(1), m.group(2)))
    graph = {}
    problems = []
    for a, b in edges:
        src, dst = names.get(a, a), names.get(b, b)
        graph.setdefault(src, set()).add(dst)
        if src in TARGET_RANK and dst in TARGET_RANK and TARGET_RANK[dst] > TARGET_RANK[src]:
            problems.append(f"target {src} links {dst}, a layer above it")
    # Cycles: depth-first search with colours.
    state = {}

    def visit(node, stack):
        state[node] = 1
        for nxt in graph.get(node, ()):
            if state.get(nxt) == 1:
                problems.append("target cycle: " + " -> ".join(stack[stack.index(nxt):] + [nxt]) if nxt in stack
                                else f"target cycle through {nxt}")
            elif nxt not in state:
                visit(nxt, stack + [nxt])
        state[node] = 2

    for node in list(graph):
        if node not in state:
            visit(node, [node])
    for target in TARGET_RANK:
        if target not in names.values() and target != "vorlan":
            problems.append(f"target {target} of the layer table is not built")
    return problems


def main():
    problems = check_includes() + check_document()
    if len(sys.argv) > 1:
        problems += check_targets(sys.argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"layer check: {len(problems)} problem(s)")
        return 1
    print("layer check: includes and targets follow the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
