# What a user writes by hand with python3-i3ipc: find the marked window in
# the tree and toggle it from the scratchpad.
import i3ipc

i3 = i3ipc.Connection()
if i3.get_tree().find_marked("^i3swoop$"):
    i3.command('[con_mark="^i3swoop$"], scratchpad show')
