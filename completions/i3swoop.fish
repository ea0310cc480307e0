# fish completion for i3swoop(1): its options with their usage texts, the -p
# keywords, the -o outputs, the program to run, and that program's own arguments as its own
# completion gives them.

# Prints the program and its arguments typed so far, once the options have
# ended before the word being completed (at "--" or the first word that is no
# option, as the tool reads them); fails while that word is still an option
# or an option's value.
function __i3swoop_program
    set -l tokens (commandline -opc)
    set -e tokens[1]
    set -l values H W c d g m o p t
    while set -q tokens[1]
        set -l token $tokens[1]
        switch $token
            case --
                set -e tokens[1]
                printf '%s\n' $tokens
                return 0
            case '--*=*'
                set -e tokens[1]
            case '--?*'
                set -e tokens[1]
                contains -- (string sub -s 3 -- $token) $values; and set -e tokens[1]
            case '-?*'
                set -e tokens[1]
                set -l letters (string split '' -- (string sub -s 2 -- $token))
                for i in (seq (count $letters))
                    if contains -- $letters[$i] $values
                        test $i -eq (count $letters); and set -e tokens[1]
                        break
                    end
                end
            case '*'
                printf '%s\n' $tokens
                return 0
        end
    end
    return 1
end

function __i3swoop_in_options
    not __i3swoop_program >/dev/null
end

# The program's own completion for what follows it.
function __i3swoop_complete_program
    set -l program (__i3swoop_program)
    if set -q program[1]
        complete -C (string join ' ' -- (string escape -- $program) (commandline -ct))
    else
        __fish_complete_command
    end
end

# The names of the active outputs, from i3 or else sway, and "primary". The
# reply is read without a JSON parser: in both an output's "name" comes
# before its "active", and no other key of an output is "name".
function __i3swoop_outputs
    begin
        i3-msg -t get_outputs; or swaymsg -r -t get_outputs
    end 2>/dev/null | string match -ar '"(?:name|active)": *(?:"[^"]*"|true|false)' |
        awk -F'"' '$2 == "name" { name = $4 } $2 == "active" && /true$/ { print name }'
    echo primary
end

complete -c i3swoop -f
complete -c i3swoop -n __i3swoop_in_options -s H -x -d "% height of window, 0-1"
complete -c i3swoop -n __i3swoop_in_options -s W -x -d "% width of window along its edge, 0-1"
complete -c i3swoop -n '__i3swoop_in_options; and not __fish_seen_argument -s s -s x' -s X -d "Hide every drop-down"
complete -c i3swoop -n __i3swoop_in_options -s a -d "Hide when another window takes the focus"
complete -c i3swoop -n __i3swoop_in_options -s c -x -d "Window class or instance to take"
complete -c i3swoop -n __i3swoop_in_options -s d -x -d "Slide in and out over this many milliseconds"
complete -c i3swoop -n __i3swoop_in_options -s e -d "Hide the other drop-downs when showing"
complete -c i3swoop -n __i3swoop_in_options -s g -x -d "Gap in pixels between the window and the edges"
complete -c i3swoop -n __i3swoop_in_options -s h -d "Show help and exit"
complete -c i3swoop -n __i3swoop_in_options -s m -x -d "Additional marking"
complete -c i3swoop -n __i3swoop_in_options -s n -d "Show failures in i3's nagbar"
complete -c i3swoop -n __i3swoop_in_options -s o -x -a "(__i3swoop_outputs)" -d "Output to show the window on"
complete -c i3swoop -n __i3swoop_in_options -s p -x -a "top bottom left right" -d "Position: top, bottom, left, right"
complete -c i3swoop -n '__i3swoop_in_options; and not __fish_seen_argument -s x -s X' -s s -d "Show, never hide"
complete -c i3swoop -n __i3swoop_in_options -s t -x -a "(__fish_complete_command)" -d "Terminal program (DEPRECATED)"
complete -c i3swoop -n __i3swoop_in_options -s v -d "Print the version and exit"
complete -c i3swoop -n '__i3swoop_in_options; and not __fish_seen_argument -s s -s X' -s x -d "Hide, never show"
complete -c i3swoop -n 'not string match -q -- "-*" (commandline -ct); or __i3swoop_program >/dev/null' -x -a "(__i3swoop_complete_program)"
