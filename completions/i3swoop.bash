# bash completion for i3swoop(1): its options, the -p keywords, the -o
# outputs, the program to run, and that program's own arguments as its own
# completion gives them.

# The names of the active outputs, from i3 or else sway, and "primary". The
# reply is read without a JSON parser: in both an output's "name" comes
# before its "active", and no other key of an output is "name".
_i3swoop_outputs() {
    { i3-msg -t get_outputs || swaymsg -r -t get_outputs; } 2>/dev/null |
        grep -oE '"(name|active)": *("[^"]*"|true|false)' |
        awk -F'"' '$2 == "name" { name = $4 } $2 == "active" && /true$/ { print name }'
    echo primary
}

_i3swoop() {
    local cur prev words cword
    _init_completion || return

    # The options of i3swoop -h. bash shows no descriptions; the usage texts
    # stand beside the letters so that a test holds the list to the tool's.
    local -A usage=(
        [-H]="% height of window, 0-1"
        [-W]="% width of window along its edge, 0-1"
        [-X]="Hide every drop-down"
        [-a]="Hide when another window takes the focus"
        [-c]="Window class or instance to take"
        [-d]="Slide in and out over this many milliseconds"
        [-e]="Hide the other drop-downs when showing"
        [-g]="Gap in pixels between the window and the edges"
        [-h]="Show help and exit"
        [-m]="Additional marking"
        [-n]="Show failures in i3's nagbar"
        [-o]="Output to show the window on"
        [-p]="Position: top, bottom, left, right"
        [-s]="Show, never hide"
        [-t]="Terminal program (DEPRECATED)"
        [-v]="Print the version and exit"
        [-x]="Hide, never show"
    )
    local values=HWcdgmopt # the letters that take a value

    # Read the options as the tool does, up to the word being completed: the
    # first word that is no option (or the one after "--") is the program.
    local i=1 wants= ended= seen=
    while ((i < cword)); do
        local word=${words[i]}
        case $word in
            --)
                ((i++))
                ended=1
                break
                ;;
            --*=*) ;;
            --?*)
                if [[ $values == *"${word:2}"* && ${#word} -eq 3 ]]; then
                    ((i + 1 == cword)) && wants=${word:2}
                    ((i++))
                fi
                ;;
            -?*)
                local j
                for ((j = 1; j < ${#word}; j++)); do
                    seen+=${word:j:1}
                    if [[ $values == *"${word:j:1}"* ]]; then
                        if ((j + 1 == ${#word})); then
                            ((i + 1 == cword)) && wants=${word:j:1}
                            ((i++))
                        fi
                        break
                    fi
                done
                ;;
            *) break ;;
        esac
        ((i++))
    done

    case $wants in
        p)
            COMPREPLY=($(compgen -W "top bottom left right" -- "$cur"))
            return
            ;;
        t)
            COMPREPLY=($(compgen -c -- "$cur"))
            return
            ;;
        o)
            COMPREPLY=($(compgen -W "$(_i3swoop_outputs)" -- "$cur"))
            return
            ;;
        ?) return ;; # a number or a name of the user's choosing
    esac

    if [[ $ended ]] || ((i < cword)) || [[ $cur != -* ]]; then
        # The program and its arguments, completed as that program's own.
        _command_offset "$i"
        return
    fi
    # -s, -x and -X exclude each other: once one is given, the others are not offered.
    local offered=() option
    for option in "${!usage[@]}"; do
        [[ $seen == *[sxX]* && $option == -[sxX] && $seen != *"${option:1}"* ]] || offered+=("$option")
    done
    COMPREPLY=($(compgen -W "${offered[*]}" -- "$cur"))
} && complete -F _i3swoop i3swoop
