using System;
using System.Collections.Generic;
using System.Reflection;

namespace GameContent
{
    // One constant of GameNames.
    public sealed class NameMember
    {
        public string Kind;   // the nested class: Objects, Tags, ...
        public string Member; // the constant's name
        public object Value;  // string, int, float or bool
        public string Symbol { get { return "@" + Kind + "." + Member; } }
        public string FullName { get { return "GameNames." + Kind + "." + Member; } }
    }

    // The constants of GameNames (compiled into this program), read by
    // reflection: each @Kind.Member resolves to its value, and every text
    // value is known so that a literal of the same text can be refused.
    public sealed class Names
    {
        // The kinds whose every member some source must provide.
        public static readonly string[] ProvidedKinds = { "Objects", "Tags", "Layers", "Clips", "Sounds", "Resources", "Levels" };

        readonly Dictionary<string, NameMember> bySymbol = new Dictionary<string, NameMember>();
        readonly Dictionary<string, List<NameMember>> byText = new Dictionary<string, List<NameMember>>();
        public readonly List<NameMember> All = new List<NameMember>();

        public Names()
        {
            Type[] kinds = typeof(GameNames).GetNestedTypes(BindingFlags.Public);
            Array.Sort(kinds, (a, b) => string.CompareOrdinal(a.Name, b.Name));
            foreach (Type kind in kinds)
            {
                FieldInfo[] fields = kind.GetFields(BindingFlags.Public | BindingFlags.Static);
                Array.Sort(fields, (a, b) => string.CompareOrdinal(a.Name, b.Name));
                foreach (FieldInfo field in fields)
                {
                    if (!field.IsLiteral)
                        continue;
                    var member = new NameMember { Kind = kind.Name, Member = field.Name, Value = field.GetRawConstantValue() };
                    All.Add(member);
                    bySymbol[member.Symbol] = member;
                    string text = member.Value as string;
                    if (text == null)
                        continue;
                    List<NameMember> same;
                    if (!byText.TryGetValue(text, out same))
                        byText[text] = same = new List<NameMember>();
                    same.Add(member);
                }
            }
        }

        public static bool IsSymbol(string text)
        {
            return text.Length > 1 && text[0] == '@';
        }

        // The member of "@Kind.Member", or null.
        public NameMember Find(string symbol)
        {
            NameMember member;
            return bySymbol.TryGetValue(symbol, out member) ? member : null;
        }

        // The members whose value is this text (empty when none).
        public List<NameMember> WithText(string text)
        {
            List<NameMember> same;
            return byText.TryGetValue(text, out same) ? same : new List<NameMember>();
        }

        public IEnumerable<NameMember> OfKind(string kind)
        {
            return All.FindAll(m => m.Kind == kind);
        }
    }
}
