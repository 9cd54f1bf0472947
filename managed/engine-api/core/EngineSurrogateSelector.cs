using System;
using System.Collections.Generic;
using System.Runtime.Serialization;

namespace OrrexEngine
{
    // Serializes generic lists and dictionaries through the two surrogates.
    internal class EngineSurrogateSelector : ISurrogateSelector
    {
        public ISerializationSurrogate GetSurrogate(Type type, StreamingContext context, out ISurrogateSelector selector)
        {
            if (type.IsGenericType)
            {
                Type definition = type.GetGenericTypeDefinition();
                if (definition == typeof(List<>))
                {
                    selector = this;
                    return ListSurrogate.Default;
                }
                if (definition == typeof(Dictionary<,>))
                {
                    selector = this;
                    Type surrogate = typeof(DictionarySurrogate<,>).MakeGenericType(type.GetGenericArguments());
                    return (ISerializationSurrogate)Activator.CreateInstance(surrogate);
                }
            }
            selector = null;
            return null;
        }

        public void ChainSelector(ISurrogateSelector selector)
        {
            throw new NotImplementedException();
        }

        public ISurrogateSelector GetNextSelector()
        {
            throw new NotImplementedException();
        }
    }
}
